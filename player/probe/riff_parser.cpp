/*
 * Steps through a RIFF file over one descriptor, one header per call. OpenFile checks the twelve
 * bytes at the start, GetChunk reads the header at position_ and describes it in the public
 * fields, and ReadChunkData or SkipChunk then act on that description. Read moves position_ by the
 * bytes that arrived, while nextChunk_ keeps the start of the following chunk, so GetChunk finds
 * it whether the data was read in full, in part or not.
 */
#include "player/probe/riff_parser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace korvel::probe {
namespace {

std::uint32_t LittleEndian32(const unsigned char* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

std::string FourCC(const unsigned char* bytes) {
    return std::string(reinterpret_cast<const char*>(bytes), 4);
}

std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

clsRIFFParser::~clsRIFFParser() {
    if (fd_ >= 0) ::close(fd_);
}

bool clsRIFFParser::OpenFile(const std::string& name) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    position_ = 0;
    nextChunk_ = -1;
    // Non-blocking so that a named pipe given as a media file cannot hang the probe.
    fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return false;
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    fileLength_ = info.st_size;

    unsigned char header[12];
    if (Read(header, sizeof header) != sizeof header || FourCC(header) != "RIFF") return false;
    FileSize = static_cast<std::int32_t>(LittleEndian32(header + 4));
    FileFourCC = FourCC(header + 8);
    MyFileName = name;
    return true;
}

void clsRIFFParser::GetChunk() {
    // A claimed size can put this beyond the end of the file; the header read then comes back
    // short and the type becomes "eof".
    if (nextChunk_ >= 0) position_ = nextChunk_;
    nextChunk_ = -1;
    if (CurrentChunk < std::numeric_limits<std::int32_t>::max()) ++CurrentChunk;

    unsigned char header[8];
    if (Read(header, sizeof header) != sizeof header) {
        ChunkType = "eof";
        return;
    }
    const std::int64_t size = LittleEndian32(header + 4);
    if (FourCC(header) != "LIST") {
        ChunkType = "chunk";
        ChunkFourCC = FourCC(header);
        // RIFF pads odd data with one byte that the size leaves out: a size of 5 occupies 6, and
        // the next header follows those 6.
        chunkLength_ = size + (size & 1);
        ChunkSize = ClampToInt32(chunkLength_);
        nextChunk_ = position_ + chunkLength_;
        return;
    }
    unsigned char listType[4];
    if (Read(listType, sizeof listType) != sizeof listType) {
        ChunkType = "eof";
        return;
    }
    ChunkType = "list";
    ChunkFourCC = FourCC(listType);
    // The four bytes of the list type are part of the list's size and have already been read.
    chunkLength_ = std::max<std::int64_t>(size - 4, 0);
    ChunkSize = ClampToInt32(chunkLength_);
}

// Held at the end of the file: reading there gives nothing either way, and the position cannot
// grow without bound however often a caller skips.
void clsRIFFParser::SkipChunk() {
    // After a list this passes its contents, as GetChunk goes on from position_; after a plain
    // chunk nextChunk_ decides.
    position_ = std::min(position_ + chunkLength_, std::max(fileLength_, position_));
}

std::vector<unsigned char> clsRIFFParser::ReadChunkData(std::int64_t maxBytes) {
    std::int64_t count = std::min(maxBytes, BytesLeft());
    // After a list nextChunk_ is -1, so only maxBytes and the file's end can limit the read.
    if (ChunkType == "chunk") count = std::min(count, nextChunk_ - position_);
    std::vector<unsigned char> data(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
    data.resize(static_cast<std::size_t>(Read(data.data(), static_cast<std::int64_t>(data.size()))));
    return data;
}

std::int64_t clsRIFFParser::Read(unsigned char* buffer, std::int64_t count) {
    std::int64_t done = 0;
    while (fd_ >= 0 && done < count) {
        const ssize_t got = ::pread(fd_, buffer + done, static_cast<std::size_t>(count - done), position_);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += got;
        position_ += got;
    }
    return done;
}

std::int64_t clsRIFFParser::BytesLeft() const { return std::max<std::int64_t>(fileLength_ - position_, 0); }

}  // namespace korvel::probe
