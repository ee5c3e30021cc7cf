/*
 * Builds AVI images in memory, writes them to a temporary folder and checks what the delay reader
 * makes of them: the stream count, which streams are audio, and a delay in milliseconds per
 * stream. A result of -1 means the delay was left open, and -2 that no frame turned up in the
 * audio searched. The tables pair an image with its expected outcome, so a new case needs only a
 * row. Other tests cover stream numbers out of range, files that must be refused, and one file cut
 * at each possible length.
 */
#include "player/probe/avi_delay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/probe/riff/riff_writer.h"
#include "tests/support/temp_folder.h"

namespace korvel::probe {
namespace {

using namespace korvel::test::riff;
using namespace std::string_literals;

constexpr std::uint16_t kPcm = 1, kMpeg = 0x50, kMp3 = 0x55, kAc3 = 0x2000;
const std::string kSync = "\xFF\xFB";  // an MP3 frame header's first two bytes

std::string Zeros(std::size_t count) { return std::string(count, '\0'); }

// With the header left out, the stream has scale 1, rate 1 and start 0, so its delay comes from
// the data bytes alone.
AviStream Audio(std::uint16_t formatTag, std::uint32_t avgBytesPerSec, StreamHeader header = {}) {
    return {header, Strf(formatTag, avgBytesPerSec)};
}

// The offset is dwStart x dwScale / dwRate seconds: 10 x 1152 / 44100 is 0.2612 s, which the table
// expects as 261 ms.
StreamHeader StartingAt(std::uint32_t dwStart, std::uint32_t dwScale, std::uint32_t dwRate) {
    return {"auds", dwScale, dwRate, dwStart};
}

// An AVI whose "movi" list is the last thing in the file, for chunks that claim more than is there.
std::string AviEndingIn(const AviStream& stream, const std::string& lastChunk) {
    const std::string hdrl =
        List("hdrl", {Chunk("avih", Zeros(56)), List("strl", {Strh(stream.header), stream.format})});
    // The list claims almost 4 GB, so it reaches past the end of the file just as the chunk in it
    // does. Avi() would not serve here, since it puts an "idx1" chunk after the list.
    return Riff("AVI ", {hdrl, "LIST" + Le32(0xFFFFFFF0) + "movi" + lastChunk});
}

class AviDelayTest : public ::testing::Test {
protected:
    // Calls share one path, so a test must be done with one image before it writes the next.
    std::string Write(const std::string& bytes) {
        const std::string path = (folder_ / "file.avi").string();
        korvel::test::WriteBytes(path, bytes);
        return path;
    }
    korvel::test::TempFolder folder_;
};

struct DelayCase {
    const char* name;
    std::string file;
    std::vector<std::int32_t> delays;  // one per stream header
};

// A delay is the start offset plus the time taken by the stream's audio bytes ahead of the first
// sync: 2304 x 1000 / 16000 = 144 ms. At 1000 bytes/s a byte lasts a millisecond, so those rows
// expect the sync's byte position, such as 4 + 2 = 6 across two chunks. For PCM the sync bytes are
// ignored and only a start offset settles the delay.
TEST_F(AviDelayTest, FindsTheDelayOfEachStream) {
    // Halves round to even: 5 / 2000 s is 2.5 ms and gives 2, while 3 bytes at 2000 bytes/s last
    // 1.5 ms and also give 2. For kMpeg, FF E0 and FF FC are passed over because their second
    // bytes end in the bits 00, so FF 03 at offset 4 matches. A sync right after 1,500,000 bytes
    // still counts, but two more bytes before it turn the result into -2. After 2,600,000 video
    // bytes the walk takes in the ten zeros and stops short of the sync, hence -1.
    const DelayCase cases[] = {
        {"mp3 frame at the start", Avi({Audio(kMp3, 16000)}, {Chunk("00wb", kSync + Zeros(10))}), {0}},
        {"2304 bytes before the frame at 16000 bytes/s",
         Avi({Audio(kMp3, 16000)}, {Chunk("00wb", Zeros(2304) + kSync)}),
         {144}},
        {"start offset of 10 x 1152 / 44100 s",
         Avi({Audio(kMp3, 16000, StartingAt(10, 1152, 44100))}, {Chunk("00wb", kSync)}),
         {261}},
        {"a settled delay is kept",
         Avi({Audio(kMp3, 1000)}, {Chunk("00wb", kSync), Chunk("00wb", Zeros(8) + kSync)}),
         {0}},
        {"bytes of earlier chunks count",
         Avi({Audio(kMp3, 1000)},
             {Chunk("00wb", "\0\0\0\xFF"s), Chunk("00wb", "\x03\0"s), Chunk("00wb", kSync)}),
         {6}},
        {"an empty chunk is looked past",
         Avi({Audio(kMp3, 1000)}, {Chunk("00wb", ""), Chunk("00wb", Zeros(2) + kSync)}),
         {2}},
        {"mpeg sync needs the two lowest bits",
         Avi({Audio(kMpeg, 1000)}, {Chunk("00wb", "\xFF\xE0\xFF\xFC\xFF\x03"s)}),
         {4}},
        {"ac-3 looks for 0B 77 only", Avi({Audio(kAc3, 1000)}, {Chunk("00wb", kSync + "\x0B\x77")}), {2}},
        {"pcm without a start offset stays undetermined",
         Avi({Audio(kPcm, 176400)}, {Chunk("00wb", kSync)}),
         {-1}},
        {"pcm starts at its start offset",
         Avi({Audio(kPcm, 176400, StartingAt(10, 1152, 44100))}, {Chunk("00wb", kSync)}),
         {261}},
        {"halves go to even: start offset 2.5 ms",
         Avi({Audio(kMp3, 2000, StartingAt(5, 1, 2000))}, {Chunk("00wb", kSync)}),
         {2}},
        {"halves go to even: 1.5 ms of data",
         Avi({Audio(kMp3, 2000)}, {Chunk("00wb", Zeros(3) + kSync)}),
         {2}},
        {"halves go to even: 2.5 + 2 ms",
         Avi({Audio(kMp3, 2000, StartingAt(5, 1, 2000))}, {Chunk("00wb", Zeros(3) + kSync)}),
         {4}},
        {"zero rates count as 1",
         Avi({Audio(kMp3, 0, StartingAt(1, 1, 0))}, {Chunk("00wb", Zeros(2) + kSync)}),
         {3000}},
        {"streams found by number",
         Avi({{{"vids", 1, 25, 0}, Chunk("strf", Zeros(40))}, Audio(kMp3, 1000)},
             {Chunk("00dc", kSync), Chunk("01wb", Zeros(5) + kSync)}),
         {-1, 5}},
        {"audio of a stream without a header is skipped",
         Avi({Audio(kMp3, 1000)}, {Chunk("07wb", kSync), Chunk("00wb", Zeros(1) + kSync)}),
         {1}},
        {"a list claiming less than its type is still entered",
         Riff("AVI ", {List("hdrl", {List("strl", {Strh({}), Strf(kMp3, 1000)})}), "LIST" + Le32(0) + "movi",
                       Chunk("00wb", Zeros(7) + kSync)}),
         {7}},
        {"a format before any stream header is skipped",
         Riff("AVI ", {List("hdrl", {Strf(kMp3, 1000), List("strl", {Strh({})})}),
                       List("movi", {Chunk("00wb", kSync)})}),
         {-1}},
        // The limit of 1,500,000 audio bytes.
        {"exactly 1,500,000 bytes before the frame",
         Avi({Audio(kMp3, 16000)},
             {Chunk("00wb", Zeros(1'000'000)), Chunk("00wb", Zeros(500'000)), Chunk("00wb", kSync)}),
         {93750}},
        {"no frame in the first 1,500,000 bytes",
         Avi({Audio(kMp3, 16000)},
             {Chunk("00wb", Zeros(1'000'000)), Chunk("00wb", Zeros(500'002)), Chunk("00wb", kSync)}),
         {-2}},
        {"a frame early in a chunk that crosses the limit",
         Avi({Audio(kMp3, 1000)}, {Chunk("00wb", Zeros(100) + kSync + Zeros(1'600'000))}),
         {100}},
        {"a frame late in a chunk that crosses the limit",
         Avi({Audio(kMp3, 1000)}, {Chunk("00wb", Zeros(1'550'000) + kSync)}),
         {-2}},
        // Chunks claiming more than the file holds.
        {"2 GB claimed, frame in the bytes that are there",
         AviEndingIn(Audio(kMp3, 1000), ChunkWithSize("00wb", 0x80000000, Zeros(1) + kSync)),
         {1}},
        {"4 GB claimed, no frame",
         AviEndingIn(Audio(kMp3, 1000), ChunkWithSize("00wb", 0xFFFFFFFF, Zeros(9))),
         {-2}},
        // Only about 2.5 MB of the file are walked: the first chunk past the limit is still read.
        {"audio within the walk",
         Avi({Audio(kMp3, 1000)},
             {Chunk("00dc", Zeros(2'400'000)), Chunk("00wb", Zeros(10)), Chunk("00wb", kSync)}),
         {10}},
        {"audio beyond the walk",
         Avi({Audio(kMp3, 1000)},
             {Chunk("00dc", Zeros(2'600'000)), Chunk("00wb", Zeros(10)), Chunk("00wb", kSync)}),
         {-1}},
    };
    for (const DelayCase& c : cases) {
        clsAVIDelay avi;
        ASSERT_TRUE(avi.OpenFile(Write(c.file))) << c.name;
        std::vector<std::int32_t> delays;
        for (std::int32_t i = 0; i < avi.StreamCount(); ++i) delays.push_back(avi.StreamDelay(i));
        // A missing or surplus stream fails here too, since the vectors then differ in length.
        EXPECT_EQ(delays, c.delays) << c.name;
    }
}

TEST_F(AviDelayTest, TellsAudioStreamsApart) {
    clsAVIDelay avi;
    // The "movi" list is empty, so the answers can come only from the stream headers.
    const std::string path = Write(
        Avi({{{"vids", 1, 25, 0}, Chunk("strf", Zeros(40))}, Audio(kMp3, 1000), Audio(kPcm, 1000)}, {}));
    ASSERT_TRUE(avi.OpenFile(path));
    ASSERT_EQ(avi.StreamCount(), 3);
    EXPECT_FALSE(avi.StreamIsAudio(0));
    EXPECT_TRUE(avi.StreamIsAudio(1));
    EXPECT_TRUE(avi.StreamIsAudio(2));
    // Numbers outside 0 to 2 must still get an answer: not audio, and a delay of -1, the same
    // value as for an undetermined stream.
    EXPECT_FALSE(avi.StreamIsAudio(3));
    EXPECT_FALSE(avi.StreamIsAudio(-1));
    EXPECT_EQ(avi.StreamDelay(3), -1);
    EXPECT_EQ(avi.FileName(), path);
}

TEST_F(AviDelayTest, RefusesWhatIsNotAReadableAviFile) {
    // The first four rows fail on the 12-byte file header. The last three have a good header and a
    // good stream, but an audio chunk whose stream number is not two digits, and that refuses the
    // whole file.
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"wav file", Riff("WAVE", {Strf(kPcm, 176400), Chunk("data", Zeros(64))})},
        {"not riff", "RIFX" + Le32(4) + "AVI "},
        {"empty", ""},
        {"cut file header", "RIFF" + Le32(4) + "AV"},
        {"audio chunk numbered by letters", Avi({Audio(kMp3, 1000)}, {Chunk("a0wb", kSync)})},
        {"audio chunk with one digit", Avi({Audio(kMp3, 1000)}, {Chunk("0awb", kSync)})},
        {"audio chunk with a blank", Avi({Audio(kMp3, 1000)}, {Chunk(" 1wb", kSync)})},
    };
    for (const auto& c : cases) {
        clsAVIDelay avi;
        EXPECT_FALSE(avi.OpenFile(Write(c.file))) << c.name;
        // "hdrl" comes before "movi", so in the last three rows a stream was already described
        // ahead of the bad chunk; a refusal must leave none behind.
        EXPECT_EQ(avi.StreamCount(), 0) << c.name;
    }
    clsAVIDelay missing;
    EXPECT_FALSE(missing.OpenFile((folder_ / "absent.avi").string()));
}

// Every cut of a good file reads cleanly: either the delay was reached or it is still open.
TEST_F(AviDelayTest, CutFilesStopCleanly) {
    const std::string file = Avi({{{"vids", 1, 25, 0}, Chunk("strf", Zeros(40))}, Audio(kMp3, 1000)},
                                 {Chunk("00dc", Zeros(5)), Chunk("01wb", Zeros(3) + kSync)});
    for (std::size_t length = 0; length <= file.size(); ++length) {
        clsAVIDelay avi;
        const bool opened = avi.OpenFile(Write(file.substr(0, length)));
        // Twelve bytes hold "RIFF", the size and the form type. From there on a cut file opens,
        // even with no stream header in it yet.
        ASSERT_EQ(opened, length >= 12) << length;
        // Cuts inside the headers leave fewer than two streams. Once both are there, the delay is
        // 3 ms (three zeros at 1000 bytes/s) or still -1, but not -2.
        if (avi.StreamCount() == 2) {
            const std::int32_t delay = avi.StreamDelay(1);
            EXPECT_TRUE(delay == -1 || delay == 3) << length << ": " << delay;
        }
    }
}

}  // namespace
}  // namespace korvel::probe
