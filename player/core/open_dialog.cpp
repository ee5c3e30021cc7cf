/*
 * Builds the dialog filters as "name|patterns" pairs in one string and converts them to the
 * toolkit's form. It also packs the chosen paths into a single result text and takes such a text
 * apart again, telling one file from several by whether the text holds a NUL.
 */
#include "player/core/open_dialog.h"

#include "player/core/media_files.h"

#include <algorithm>
#include <cctype>

namespace korvel::core {

namespace {

// The filter must not be empty, as its last character is read. A ";" goes in unless that character
// is "|", so a second call carries on the same pattern list: after "*.asf" comes ";" and the next
// pattern.
template <std::size_t N>
void addPatterns(std::string& filter, const std::array<std::string_view, N>& extensions) {
    for (const std::string_view ext : extensions) {
        if (filter.back() != '|') filter += ';';
        filter += "*.";
        filter += ext;
    }
}

// "|WAV|*.wav" for each type.
template <std::size_t N>
void addTypes(std::string& filter, const std::array<std::string_view, N>& extensions) {
    for (const std::string_view ext : extensions) {
        std::string upper(ext);
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        filter += "|" + upper + "|*." + std::string(ext);
    }
}

}  // namespace

std::string OpenFilesFilter() {
    std::string filter = "All Supported Formats|";
    addPatterns(filter, kExtensions);
    addTypes(filter, kExtensions);
    return filter;
}

std::string MediaFilesFilter() {
    std::string filter = "All Media Files|";
    addPatterns(filter, kExtensions);
    addPatterns(filter, kFurtherExtensions);
    // The added bar ends the first pair's patterns, because the inner filter starts directly with
    // a name.
    filter += "|" + OpenFilesFilter();
    addTypes(filter, kFurtherExtensions);
    return filter;
}

std::string PlaylistFilesFilter() { return "Playlists|*.m3u8;*.m3u;*.xspf"; }

// Splits at the bars, then joins the parts in pairs: "A|*.a;*.b|C|*.c" gives "A (*.a *.b)" and "C
// (*.c)". A last name without patterns is dropped.
std::vector<std::string> NameFilters(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<std::string> filters;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns = parts[i + 1];
        std::replace(patterns.begin(), patterns.end(), ';', ' ');
        filters.push_back(parts[i] + " (" + patterns + ")");
    }
    return filters;
}

std::vector<DialogFile> SplitDialogSelection(const std::string& result) {
    std::vector<DialogFile> files;
    const auto firstNul = result.find('\0');
    if (firstNul == std::string::npos) {
        const auto slash = result.find('/');
        files.push_back({slash == std::string::npos ? result : result.substr(slash + 1), result});
        return files;
    }
    std::string folder = result.substr(0, firstNul);
    // An empty folder part stands for the root: "/a" and "/b" are packed as an empty folder, "a"
    // and "b", and the slash added here restores their paths.
    if (folder.empty() || folder.back() != '/') folder += '/';
    std::size_t start = firstNul + 1;
    while (start <= result.size()) {
        auto end = result.find('\0', start);
        if (end == std::string::npos) end = result.size();
        // Skips the empty names that doubled or trailing NULs leave.
        if (end > start) {
            std::string name = result.substr(start, end - start);
            files.push_back({name, folder + name});
        }
        start = end + 1;
    }
    return files;
}

std::string DialogResultText(const std::vector<std::string>& chosenPaths) {
    if (chosenPaths.empty()) return {};
    if (chosenPaths.size() == 1) return chosenPaths.front();
    const std::string& first = chosenPaths.front();
    // The folder is taken from the first path alone, so all the paths must share it.
    std::string text = first.substr(0, first.rfind('/'));
    for (const auto& path : chosenPaths) {
        // Appended as a character, since a string literal would end at the NUL and add nothing.
        text += '\0';
        text += FileNameOfPath(path);
    }
    return text;
}

std::string FolderOfDialogResult(const std::string& result) {
    const auto slash = result.rfind('/');
    return slash == std::string::npos ? std::string() : result.substr(0, slash);
}

}  // namespace korvel::core
