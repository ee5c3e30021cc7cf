/*
 * Edits key files as a list of raw lines: parse() splits the text, lookups work by line index, and
 * text() joins the lines again, so an unedited file comes back byte for byte. get(), set() and
 * remove() share groupRanges() and keyOf(), so they agree on what counts as a group and a key.
 * Line indexes hold only until lines_ changes, which is why the editing methods collect their
 * matches first and then work from the back. SplitList() and JoinList() handle the semicolon lists
 * kept in the values.
 */
#include "filetypes/mimeapps_list.h"

namespace korvel::filetypes {
namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // A trailing '\r' goes too, so headers and keys in files with CRLF line ends are still
    // recognised; the stored line keeps it.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::optional<std::string_view> groupName(std::string_view line) {
    line = trim(line);
    // The size check keeps a lone "[" out. The name between the brackets is not trimmed, so "[ A
    // ]" is a group called " A ".
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return line.substr(1, line.size() - 2);
}

// The key of a "key=value" line, nullopt for comments and other lines.
std::optional<std::string_view> keyOf(std::string_view line, std::string_view* value = nullptr) {
    const std::string_view trimmed = trim(line);
    // nullopt compares unequal to every key, so callers can test the result directly and comments
    // and blanks drop out.
    if (trimmed.empty() || trimmed.front() == '#') return std::nullopt;
    // Only the first '=' splits: "a=b=c" has the key "a" and the value "b=c".
    const auto equals = trimmed.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    if (value) *value = trim(trimmed.substr(equals + 1));
    return trim(trimmed.substr(0, equals));
}

}  // namespace

std::optional<KeyFileLines> KeyFileLines::parse(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    KeyFileLines file;
    // "a" and "a\n" split into the same single line; this flag is what lets text() tell them
    // apart.
    file.endsWithNewline_ = text.empty() || text.back() == '\n';
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        file.lines_.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return file;
}

std::string KeyFileLines::text() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i];
        if (i + 1 < lines_.size() || endsWithNewline_) out += '\n';
    }
    return out;
}

std::vector<std::pair<std::size_t, std::size_t>> KeyFileLines::groupRanges(std::string_view group) const {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    bool inGroup = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (const auto name = groupName(lines_[i])) {
            // A header of any name closes the open range; without one, the range runs to the end
            // of the file. For "[A]", "x=1", "[B]", group A starts as (1, 3) and becomes (1, 2) at
            // the second header.
            if (inGroup) ranges.back().second = i;
            inGroup = *name == group;
            if (inGroup) ranges.emplace_back(i + 1, lines_.size());
        }
    }
    return ranges;
}

// Groups of the same name are searched in file order, a later one only when the earlier ones lack
// the key. "key=" gives an empty string, not nullopt.
std::optional<std::string> KeyFileLines::get(std::string_view group, std::string_view key) const {
    for (const auto& [begin, end] : groupRanges(group))
        for (std::size_t i = begin; i < end; ++i) {
            std::string_view value;
            if (keyOf(lines_[i], &value) == key) return std::string(value);
        }
    return std::nullopt;
}

void KeyFileLines::set(std::string_view group, std::string_view key, std::string_view value) {
    const std::string line = std::string(key) + "=" + std::string(value);
    auto ranges = groupRanges(group);
    if (ranges.empty()) {
        if (!lines_.empty() && !trim(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + std::string(group) + "]");
        lines_.push_back(line);
        endsWithNewline_ = true;
        return;
    }
    bool done = false;
    // Back to front, so that removing a line keeps the earlier indexes valid.
    std::vector<std::size_t> matches;
    for (const auto& [begin, end] : ranges)
        for (std::size_t i = begin; i < end; ++i)
            if (keyOf(lines_[i]) == key) matches.push_back(i);
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        if (std::next(it) == matches.rend()) {
            lines_[*it] = line;
            done = true;
        } else {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*it));
        }
    }
    if (done) return;
    // After the group's last key line, so that blank lines before the next group stay there.
    std::size_t at = ranges.front().first;
    for (std::size_t i = ranges.front().first; i < ranges.front().second; ++i)
        if (!trim(lines_[i]).empty()) at = i + 1;
    // For "[G]", "a=1", "", "[H]" `at` is 2, ahead of the blank line; in a group with no lines it
    // is the place right after the header.
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
    if (at == lines_.size() - 1) endsWithNewline_ = true;
}

void KeyFileLines::remove(std::string_view group, std::string_view key) {
    std::vector<std::size_t> matches;
    for (const auto& [begin, end] : groupRanges(group))
        for (std::size_t i = begin; i < end; ++i)
            if (keyOf(lines_[i]) == key) matches.push_back(i);
    for (auto it = matches.rbegin(); it != matches.rend(); ++it)
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*it));
    // A group that was already empty before the call is not tidied away.
    if (matches.empty()) return;
    // A group left with nothing but blank lines goes too, with the blank line that set it apart.
    const auto ranges = groupRanges(group);
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        const auto [begin, end] = *it;
        bool empty = true;
        for (std::size_t i = begin; i < end && empty; ++i) empty = trim(lines_[i]).empty();
        if (!empty) continue;
        std::size_t first = begin - 1;  // the header
        if (first > 0 && trim(lines_[first - 1]).empty()) --first;
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first),
                     lines_.begin() + static_cast<std::ptrdiff_t>(end));
    }
}

std::vector<std::string> SplitList(std::string_view value) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= value.size()) {
        auto end = value.find(';', start);
        if (end == std::string_view::npos) end = value.size();
        // Empty items are dropped, so "a;;b;" gives just "a" and "b".
        if (const std::string_view item = trim(value.substr(start, end - start)); !item.empty())
            items.emplace_back(item);
        start = end + 1;
    }
    return items;
}

std::string JoinList(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += item + ";";
    return out;
}

}  // namespace korvel::filetypes
