#pragma once
// Builds small RIFF and AVI byte images for the reader's tests: little-endian chunks padded to
// an even length, lists, and the AVI stream headers the delay reader looks at.

#include <cstdint>
#include <initializer_list>
#include <string>

namespace korvel::test::riff {

inline std::string Le16(std::uint16_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

inline std::string Le32(std::uint32_t value) { return Le16(value & 0xFFFF) + Le16(value >> 16); }

inline std::string Join(std::initializer_list<std::string> parts) {
    std::string joined;
    for (const std::string& part : parts) joined += part;
    return joined;
}

// A chunk whose header states `size`; the data is padded to an even length.
inline std::string ChunkWithSize(const std::string& id, std::uint32_t size, const std::string& data) {
    return id + Le32(size) + data + (data.size() % 2 ? std::string(1, '\0') : std::string());
}

inline std::string Chunk(const std::string& id, const std::string& data) {
    return ChunkWithSize(id, static_cast<std::uint32_t>(data.size()), data);
}

inline std::string List(const std::string& type, std::initializer_list<std::string> children) {
    const std::string body = Join(children);
    return "LIST" + Le32(static_cast<std::uint32_t>(body.size() + 4)) + type + body;
}

inline std::string Riff(const std::string& form, std::initializer_list<std::string> children) {
    const std::string body = Join(children);
    return "RIFF" + Le32(static_cast<std::uint32_t>(body.size() + 4)) + form + body;
}

struct StreamHeader {
    std::string fccType = "auds";
    std::uint32_t dwScale = 1;
    std::uint32_t dwRate = 1;
    std::uint32_t dwStart = 0;
};

// The 56-byte stream header chunk.
inline std::string Strh(const StreamHeader& header) {
    return Chunk("strh", Join({header.fccType, std::string(4, '\0'), Le32(0), Le16(0), Le16(0), Le32(0),
                               Le32(header.dwScale), Le32(header.dwRate), Le32(header.dwStart), Le32(0),
                               Le32(0), Le32(0), Le32(0), std::string(8, '\0')}));
}

// The 18-byte wave format chunk.
inline std::string Strf(std::uint16_t wFormatTag, std::uint32_t nAvgBytesPerSec) {
    return Chunk("strf", Join({Le16(wFormatTag), Le16(2), Le32(44100), Le32(nAvgBytesPerSec), Le16(4),
                               Le16(16), Le16(0)}));
}

// An AVI file: one "strl" list per stream header (with its format when given) and a "movi" list.
struct AviStream {
    StreamHeader header;
    std::string format;  // a Strf chunk, or empty
};

inline std::string Avi(std::initializer_list<AviStream> streams, std::initializer_list<std::string> movi) {
    std::string hdrl = Chunk("avih", std::string(56, '\0'));
    for (const AviStream& stream : streams) hdrl += List("strl", {Strh(stream.header), stream.format});
    return Riff("AVI ", {List("hdrl", {hdrl}), List("movi", movi), Chunk("idx1", std::string(16, '\0'))});
}

}  // namespace korvel::test::riff
