/*
 * Reads "key, name" lines into a map that keeps numeric keys apart from text keys; lookups search
 * the text keys alone.
 */
#include "player/common/name_map.h"

#include "player/common/text.h"

#include <cstdlib>
#include <fstream>

namespace korvel::common {

namespace {
// A decimal number with nothing else around it ("12", "-1.5", "3e2"); not "0x1f", "inf" or "".
std::optional<double> asNumber(const std::string& text) {
    // strtod alone would also accept leading blanks, hex and "inf".
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // "1-2" passes the character test, but strtod stops after the 1, so it stays text.
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}
}  // namespace

bool NameMap::add(const std::string& key, const std::string& value) {
    // Numbers compare by value: after "12", a key "12.0" is a duplicate and returns false.
    if (auto number = asNumber(key)) return numberKeys_.emplace(*number, value).second;
    return textKeys_.emplace(key, value).second;
}

std::optional<std::string> NameMap::find(const std::string& codec) const {
    auto it = textKeys_.find(codec);
    if (it == textKeys_.end()) return std::nullopt;
    return it->second;
}

MapFileResult ReadMapFile(const std::string& path) {
    MapFileResult result;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.complete = false;
        return result;
    }
    constexpr std::size_t kMaxLine = 64 * 1024;  // a map line is a few words; more is not a map
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > kMaxLine) {
            result.complete = false;
            // Only this line is lost; reading goes on with the next.
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto comma = line.find(',');
        // Lines without a comma are skipped and do not count as a fault.
        if (comma == std::string::npos) continue;
        if (!result.map.add(trimBlanks(line.substr(0, comma)), trimBlanks(line.substr(comma + 1))))
            result.complete = false;
    }
    // Reaching the end of the file does not set bad(); a read error does.
    if (in.bad()) result.complete = false;
    return result;
}

}  // namespace korvel::common
