#pragma once
// Walks the chunks of a RIFF file one header at a time, descending into lists. Sizes come from
// the file and are not trusted: positions are 64-bit, reads stop at the real end of the file.

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::probe {

class clsRIFFParser {
public:
    clsRIFFParser() = default;
    ~clsRIFFParser();
    clsRIFFParser(const clsRIFFParser&) = delete;
    clsRIFFParser& operator=(const clsRIFFParser&) = delete;

    // True when the file is a regular file that starts with a whole "RIFF" header (identifier,
    // size, form type). The file stays open until the parser is destroyed.
    bool OpenFile(const std::string& name);
    // Reads the next chunk or list header. A list leaves no next-chunk position, so the next
    // call reads its first sub-chunk: repeated calls visit every chunk depth first.
    void GetChunk();
    // Moves the read position forward by the current chunk's (or list's) size.
    void SkipChunk();

    // Reads the current chunk's data from the read position, at most maxBytes and never past the
    // chunk's padded end or the end of the file; the result is shorter when the file is.
    std::vector<unsigned char> ReadChunkData(std::int64_t maxBytes);

    // One past the last byte read (0 before any read).
    std::int64_t Position() const { return position_; }
    // The exact size behind ChunkSize, which a 32-bit field cannot hold for a hostile 4 GB chunk.
    std::int64_t ChunkLength() const { return chunkLength_; }

    std::string FileFourCC;
    std::int32_t FileSize = 0;
    std::string MyFileName;
    std::string ChunkType;  // "chunk", "list" or "eof" after each GetChunk
    // A chunk: its data size rounded up to even; a list: its size minus the 4-byte list type
    // (0 when a hostile list claims less). Held at INT32_MAX when the real value is larger.
    std::int32_t ChunkSize = 0;
    std::string ChunkFourCC;  // a chunk's identifier or a list's type
    std::int32_t CurrentChunk = 0;

private:
    // Reads up to count bytes at the read position; returns how many arrived (short at the end).
    std::int64_t Read(unsigned char* buffer, std::int64_t count);
    std::int64_t BytesLeft() const;

    int fd_ = -1;
    std::int64_t fileLength_ = 0;
    std::int64_t position_ = 0;
    std::int64_t chunkLength_ = 0;
    std::int64_t nextChunk_ = -1;  // -1: none (after a list header the walk enters the list)
};

}  // namespace korvel::probe
