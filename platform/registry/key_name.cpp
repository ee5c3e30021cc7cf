/*
 * Splits key paths into names and brings names to a lower-case form, so that for the scripts it
 * covers, spellings that differ only in case become equal. foldCase walks the text by UTF-8
 * sequences: utf8SequenceLength checks each one, then decode, lowerCodePoint and encode handle the
 * character. The check has to come first, because decode reads its bytes without testing them.
 */
#include "platform/registry/key_name.h"

namespace korvel::registry {
namespace {

char32_t lowerCodePoint(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 32;  // Latin-1, except the multiplication sign
    if (c == 0x178) return 0xFF;
    // Setting the lowest bit turns 0x100 into 0x101 and leaves 0x101 as it is.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;  // pairs
    // Here the capitals are the odd numbers: 0x139 becomes 0x13A, and even numbers stay.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    return c;
}

char32_t decode(std::string_view text, std::size_t index, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[index + i]); };
    switch (length) {
    case 1: return byte(0);
    case 2: return (char32_t(byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return (char32_t(byte(0) & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
        return (char32_t(byte(0) & 0x07) << 18) | (char32_t(byte(1) & 0x3F) << 12) |
               (char32_t(byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    }
}

void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Folding never leaves the two-byte range, so three bytes suffice here.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view text, std::size_t index) {
    // Positions past the end read as 0, which is not a continuation byte, so a sequence cut off by
    // the end of the text yields 0 without reading outside it.
    const auto at = [&](std::size_t i) -> unsigned {
        return index + i < text.size() ? static_cast<unsigned char>(text[index + i]) : 0u;
    };
    const auto continuation = [&](std::size_t i) { return (at(i) & 0xC0) == 0x80; };
    const unsigned lead = at(0);
    if (index >= text.size()) return 0;
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only start over-long forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        if (lead == 0xE0 && at(1) < 0xA0) return 0;   // over-long
        if (lead == 0xED && at(1) >= 0xA0) return 0;  // surrogates
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (lead == 0xF0 && at(1) < 0x90) return 0;   // over-long
        if (lead == 0xF4 && at(1) >= 0x90) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

std::string foldCase(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = utf8SequenceLength(name, i);
        if (length == 0) {
            // An invalid byte is copied alone, and the scan resumes at the very next byte, where a
            // valid sequence may start.
            folded += name[i++];
            continue;
        }
        const char32_t c = decode(name, i, length);
        const char32_t lower = lowerCodePoint(c);
        if (lower == c)
            folded.append(name.substr(i, length));
        else
            encode(lower, folded);
        i += length;
    }
    return folded;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return foldCase(a) == foldCase(b);
}

bool isValidKeyName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxKeyNameBytes &&
           name.find('\\') == std::string_view::npos;
}

std::optional<std::vector<std::string>> splitKeyPath(std::string_view path) {
    std::vector<std::string> names;
    if (path.empty()) return names;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('\\', start);
        // When no separator is left, end is npos and substr cuts the oversized count to the rest
        // of the path. A trailing separator makes that rest empty, so "a\" is refused.
        const std::string_view name = path.substr(start, end - start);
        // The depth is tested before adding, so 512 names pass and a 513th fails.
        if (!isValidKeyName(name) || names.size() == kMaxKeyDepth) return std::nullopt;
        names.emplace_back(name);
        if (end == std::string_view::npos) return names;
        start = end + 1;
    }
}

}  // namespace korvel::registry
