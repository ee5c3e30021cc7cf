#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::registry {

// Limits as on Windows; they also keep a hostile file from building a tree deep enough to
// exhaust the stack.
inline constexpr std::size_t kMaxKeyNameBytes = 1020;  // 255 characters of up to 4 bytes
inline constexpr std::size_t kMaxKeyDepth = 512;

// Key and value names compare without regard to case, as on Windows: ASCII and the common
// European scripts (Latin-1, Latin Extended-A, Greek, Cyrillic) fold; other characters and
// bytes that are not valid UTF-8 compare as they are.
std::string foldCase(std::string_view name);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

bool isValidKeyName(std::string_view name);

// "Software\Lindqvar\Korvel" -> {"Software", "Lindqvar", "Korvel"}; "" -> {}. Empty names
// ("a\\b", a leading "\"), over-long names or too many levels give nullopt.
std::optional<std::vector<std::string>> splitKeyPath(std::string_view path);

// Length of the valid UTF-8 sequence starting at text[index], or 0 when the byte there does
// not start one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t index);

}  // namespace korvel::registry
