#include "player/probe/avi_delay.h"

#include <algorithm>
#include <new>
#include <optional>

#include "player/common/rounding.h"
#include "player/probe/riff_parser.h"

namespace korvel::probe {
namespace {

constexpr std::int64_t kWalkLimit = 2'500'000;   // bytes of the file walked at most
constexpr std::int64_t kAudioLimit = 1'500'000;  // audio bytes searched per stream for a sync

constexpr std::uint16_t kFormatMpeg = 0x50;
constexpr std::uint16_t kFormatMp3 = 0x55;
constexpr std::uint16_t kFormatAc3 = 0x2000;

// Byte offsets in the 56-byte stream header and the 18-byte wave format.
constexpr std::size_t kStreamHeaderSize = 56;
constexpr std::size_t kFccType = 0, kDwScale = 20, kDwRate = 24, kDwStart = 28;
constexpr std::size_t kWaveFormatSize = 18;
constexpr std::size_t kWFormatTag = 0, kNAvgBytesPerSec = 8;

std::uint32_t Get32(const std::vector<unsigned char>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

std::uint16_t Get16(const std::vector<unsigned char>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// A header as stored, zero-filled where the chunk or the file is shorter than the structure.
std::vector<unsigned char> ReadStructure(clsRIFFParser& parser, std::size_t size) {
    std::vector<unsigned char> bytes = parser.ReadChunkData(static_cast<std::int64_t>(size));
    bytes.resize(size, 0);
    return bytes;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Offset of the first frame sync: AC-3 "0B 77"; MPEG audio FF followed by a byte whose two
// lowest bits are set.
std::optional<std::int64_t> FindSync(const std::vector<unsigned char>& data, std::uint16_t formatTag) {
    for (std::size_t p = 0; p + 1 < data.size(); ++p) {
        const bool sync = formatTag == kFormatAc3 ? data[p] == 0x0B && data[p + 1] == 0x77
                                                  : data[p] == 0xFF && (data[p + 1] & 0x03) == 0x03;
        if (sync) return static_cast<std::int64_t>(p);
    }
    return std::nullopt;
}

}  // namespace

bool clsAVIDelay::OpenFile(const std::string& name) {
    streams_.clear();
    fileName_.clear();
    try {
        clsRIFFParser parser;
        if (!parser.OpenFile(name) || parser.FileFourCC != "AVI ") return false;
        do {
            parser.GetChunk();
            if (parser.ChunkType == "chunk" && !ReadChunk(parser)) {
                streams_.clear();
                return false;
            }
        } while (parser.Position() <= kWalkLimit && parser.ChunkType != "eof");
    } catch (const std::bad_alloc&) {
        streams_.clear();
        return false;
    }
    fileName_ = name;
    return true;
}

bool clsAVIDelay::ReadChunk(clsRIFFParser& parser) {
    const std::string& id = parser.ChunkFourCC;
    if (id == "strh") {
        ReadStreamHeader(parser);
    } else if (id == "strf") {
        // A format before any stream header belongs to nothing and is skipped.
        if (!streams_.empty() && streams_.back().audio) ReadWaveFormat(parser, streams_.back());
    } else if (id.compare(2, 2, "wb") == 0) {
        if (!IsDigit(id[0]) || !IsDigit(id[1])) return false;
        const std::size_t number = static_cast<std::size_t>((id[0] - '0') * 10 + (id[1] - '0'));
        // Audio data of a stream without a header is skipped.
        if (number < streams_.size() && streams_[number].delay == -1)
            ExamineAudioChunk(parser, streams_[number]);
    }
    return true;
}

void clsAVIDelay::ReadStreamHeader(clsRIFFParser& parser) {
    const std::vector<unsigned char> header = ReadStructure(parser, kStreamHeaderSize);
    StreamRecord& stream = streams_.emplace_back();
    stream.audio = std::equal(header.begin() + kFccType, header.begin() + kFccType + 4, "auds");
    stream.dwScale = Get32(header, kDwScale);
    stream.dwRate = std::max<std::uint32_t>(Get32(header, kDwRate), 1);
    stream.dwStart = Get32(header, kDwStart);
}

void clsAVIDelay::ReadWaveFormat(clsRIFFParser& parser, StreamRecord& stream) {
    const std::vector<unsigned char> format = ReadStructure(parser, kWaveFormatSize);
    stream.wFormatTag = Get16(format, kWFormatTag);
    stream.nAvgBytesPerSec = std::max<std::uint32_t>(Get32(format, kNAvgBytesPerSec), 1);
}

void clsAVIDelay::ExamineAudioChunk(clsRIFFParser& parser, StreamRecord& stream) {
    const double startOffset = static_cast<double>(stream.dwStart) * stream.dwScale / stream.dwRate * 1000.0;
    const std::int64_t size = parser.ChunkLength();
    const bool searched = stream.wFormatTag == kFormatMpeg || stream.wFormatTag == kFormatMp3 ||
                          stream.wFormatTag == kFormatAc3;
    if (size < 1 || !searched) {
        // Nothing to search: the stream starts at its start offset. Without one it stays
        // undetermined and its next chunk is looked at again.
        if (startOffset > 0) stream.delay = common::RoundToInt32(startOffset);
        return;
    }
    // Only the bytes that can still hold a sync starting within the audio limit are read, so a
    // chunk claiming gigabytes costs at most 1.5 MB.
    const std::vector<unsigned char> data = parser.ReadChunkData(kAudioLimit - stream.total + 2);
    if (const std::optional<std::int64_t> sync = FindSync(data, stream.wFormatTag)) {
        const double bytesBefore = static_cast<double>(stream.total + *sync);
        stream.delay = common::RoundToInt32(startOffset +
                                          common::RoundHalfEven(bytesBefore / stream.nAvgBytesPerSec * 1000.0));
        return;
    }
    stream.total += size;
    if (stream.total > kAudioLimit) stream.delay = -2;
}

const clsAVIDelay::StreamRecord* clsAVIDelay::Stream(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= streams_.size()) return nullptr;
    return &streams_[static_cast<std::size_t>(index)];
}

std::int32_t clsAVIDelay::StreamCount() const { return static_cast<std::int32_t>(streams_.size()); }

bool clsAVIDelay::StreamIsAudio(std::int32_t index) const {
    const StreamRecord* stream = Stream(index);
    return stream != nullptr && stream->audio;
}

std::int32_t clsAVIDelay::StreamDelay(std::int32_t index) const {
    const StreamRecord* stream = Stream(index);
    return stream != nullptr ? stream->delay : -1;
}

}  // namespace korvel::probe
