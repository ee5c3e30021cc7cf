/*
 * Reduces a caption with several access marks to a single one and records its letter in taken.
 * Titles must be passed in bar order with the same string.
 */
#include "player/ui/access_keys.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace korvel::ui::menus {

namespace {
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
}  // namespace

std::string ShownCaption(std::string_view caption, std::string& taken) {
    // The positions of the marks ("&&" is an ampersand, not a mark).
    std::vector<std::size_t> marks;
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&') marks.push_back(i);
        // Steps over the marked letter or the second "&" of a pair.
        ++i;
    }
    if (marks.size() < 2) {
        if (!marks.empty()) taken += upper(caption[marks.front() + 1]);
        return std::string(caption);
    }
    // Falls back to the first mark when every letter is taken. With "P" taken, "&Play&List" has
    // marks 0 and 5, keeps 5 and becomes "Play&List".
    std::size_t kept = marks.front();
    for (std::size_t mark : marks) {
        if (taken.find(upper(caption[mark + 1])) == std::string::npos) {
            kept = mark;
            break;
        }
    }
    taken += upper(caption[kept + 1]);
    std::string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const bool otherMark = i != kept && std::find(marks.begin(), marks.end(), i) != marks.end();
        if (!otherMark) shown += caption[i];
    }
    return shown;
}

}  // namespace korvel::ui::menus
