#pragma once
// The delay of each compressed audio stream of an AVI file: how late its first frame starts
// relative to the stream's start, found from the stream headers and the first audio chunks.

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::probe {

class clsRIFFParser;

class clsAVIDelay {
public:
    // Walks the first 2.5 MB of the file. False for anything that is not a readable RIFF "AVI "
    // file, and for an audio chunk whose stream number is not two digits.
    bool OpenFile(const std::string& name);

    std::int32_t StreamCount() const;
    bool StreamIsAudio(std::int32_t index) const;
    // Milliseconds; -1 while undetermined (also for an index without a stream), -2 when no frame
    // sync was found in the first 1,500,000 bytes of the stream's audio data.
    std::int32_t StreamDelay(std::int32_t index) const;
    const std::string& FileName() const { return fileName_; }

private:
    // One per "strh" chunk, in file order; field names as in the file's headers.
    struct StreamRecord {
        bool audio = false;  // fccType "auds"
        std::uint32_t dwScale = 0;
        std::uint32_t dwRate = 1;  // never 0: it divides
        std::uint32_t dwStart = 0;
        std::uint16_t wFormatTag = 0;
        std::uint32_t nAvgBytesPerSec = 1;  // never 0: it divides
        std::int64_t total = 0;             // audio data bytes looked at so far
        std::int32_t delay = -1;            // -1 while undetermined, -2 when no sync in the first 1.5 MB
    };

    // False when the chunk makes the file unreadable (an audio chunk without a stream number).
    bool ReadChunk(clsRIFFParser& parser);
    void ReadStreamHeader(clsRIFFParser& parser);
    void ReadWaveFormat(clsRIFFParser& parser, StreamRecord& stream);
    void ExamineAudioChunk(clsRIFFParser& parser, StreamRecord& stream);
    const StreamRecord* Stream(std::int32_t index) const;

    std::vector<StreamRecord> streams_;
    std::string fileName_;
};

}  // namespace korvel::probe
