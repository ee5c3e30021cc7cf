/*
 * Folds the ASCII letters A to Z to lower case and builds an equality test and an ordering on
 * that, so a map using LessNoCase holds "Foo" and "FOO" as one key.
 */
#pragma once
// Windows compares class names, property names and message names without regard to case.

#include <algorithm>
#include <string>

namespace korvel::winsys::detail {

// Other bytes, such as those of accented UTF-8 letters, pass unchanged, so the result does not
// depend on the locale.
inline char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

inline std::string foldCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return foldCase(c); });
    return s;
}

inline bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return foldCase(x) == foldCase(y); });
}

struct LessNoCase {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return foldCase(x) < foldCase(y); });
    }
};

}  // namespace korvel::winsys::detail
