#pragma once
// A mimeapps.list (or any desktop-style key file) held line by line, so that changing one key
// leaves every other line, comment, blank and line of unknown form exactly as it was.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::filetypes {

class KeyFileLines {
public:
    // nullopt for text no key file holds (NUL bytes): such a file is left alone.
    static std::optional<KeyFileLines> parse(std::string_view text);

    std::string text() const;

    // The value of the first `key` in the first group named `group`.
    std::optional<std::string> get(std::string_view group, std::string_view key) const;
    // Changes the first such key and drops later copies of it in that group; a missing key is
    // added at the end of the group, a missing group at the end of the file.
    void set(std::string_view group, std::string_view key, std::string_view value);
    void remove(std::string_view group, std::string_view key);

private:
    // [begin, end) of each line of `group` after its header, for every header of that name.
    std::vector<std::pair<std::size_t, std::size_t>> groupRanges(std::string_view group) const;

    std::vector<std::string> lines_;
    bool endsWithNewline_ = true;
};

// "a.desktop;b.desktop;" -> {"a.desktop", "b.desktop"}; and back, each item followed by ";".
std::vector<std::string> SplitList(std::string_view value);
std::string JoinList(const std::vector<std::string>& items);

}  // namespace korvel::filetypes
