#pragma once
// Text on the peer's stdin/stdout travels hex-encoded, so any bytes survive a line protocol.

#include <cstdint>
#include <string>

namespace winsys_test {

inline std::string toHex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;  // "-" keeps an empty text a visible word
}

inline std::string fromHex(const std::string& s) {
    if (s == "-") return {};
    auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string out;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) out += char(value(s[i]) * 16 + value(s[i + 1]));
    return out;
}

// How the peer reports a window's text: hex when short, else length and an FNV-1a digest (a
// long line could fill the pipe while the test is busy waiting for the peer's answer).
inline std::string describeText(const std::string& s) {
    if (s.size() <= 4096) return toHex(s);
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : s) hash = (hash ^ c) * 1099511628211ull;
    return "long:" + std::to_string(s.size()) + ":" + std::to_string(hash);
}

}  // namespace winsys_test
