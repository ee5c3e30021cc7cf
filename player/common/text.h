/*
 * Small inline text helpers that take views, so callers need not copy their strings first.
 */
#pragma once
#include <string>
#include <string_view>

namespace korvel::common {

// Removes leading and trailing blanks and tabs.
inline std::string trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

inline bool endsWith(std::string_view text, std::string_view tail) {
    // The size test comes first because the unsigned subtraction would wrap for a longer tail.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace korvel::common
