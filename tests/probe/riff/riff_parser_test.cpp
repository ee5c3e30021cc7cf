/*
 * Checks how the parser steps through RIFF files written to a temporary folder. OpenFile comes
 * first and reads the file header; GetChunk then moves to the next header and leaves its type,
 * name and size in public fields, until the type is "eof". Most tests compare a whole walk with a
 * list of expected visits, while the others drive the parser by hand to check skipping, reading
 * data and sizes larger than the file.
 */
#include "player/probe/riff_parser.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/probe/riff/riff_writer.h"
#include "tests/support/temp_folder.h"

namespace korvel::probe {
namespace {

using namespace korvel::test::riff;

struct Visit {
    std::string type;
    std::string fourcc;
    std::int32_t size;
    std::int64_t position;  // just after the header
    // EXPECT_EQ on the vectors of visits needs this operator.
    bool operator==(const Visit&) const = default;
};

// GoogleTest finds this function by its name and argument type, and uses it to print visits when a
// comparison fails.
void PrintTo(const Visit& v, std::ostream* os) {
    *os << v.type << " '" << v.fourcc << "' size " << v.size << " at " << v.position;
}

class RiffParserTest : public ::testing::Test {
protected:
    std::string Write(const std::string& bytes) {
        const std::string path = (folder_ / "file.riff").string();
        korvel::test::WriteBytes(path, bytes);
        return path;
    }

    // Lists are not skipped here, so their children appear in the result right after them. The
    // open is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    std::vector<Visit> Walk(const std::string& bytes) {
        clsRIFFParser parser;
        EXPECT_TRUE(parser.OpenFile(Write(bytes)));
        std::vector<Visit> visits;
        for (parser.GetChunk(); parser.ChunkType != "eof"; parser.GetChunk())
            visits.push_back({parser.ChunkType, parser.ChunkFourCC, parser.ChunkSize, parser.Position()});
        return visits;
    }

    korvel::test::TempFolder folder_;
};

// A chunk's size is reported with its padding, a list's without its 4-byte type. For "outr" that
// is 10 bytes for "in1 " plus 22 for "innr", so 32; its header runs from 34 to 46, where the first
// child begins.
TEST_F(RiffParserTest, WalksNestedListsDepthFirstAndPadsOddChunks) {
    const std::string file = Riff(
        "TEST", {Chunk("odd ", "abc"), Chunk("even", "de"),
                 List("outr", {Chunk("in1 ", "x"), List("innr", {Chunk("in2 ", "yz")})}), Chunk("last", "")});
    // The chunk of size 3 has its data at 20; the next header follows 4 bytes later, at 24.
    const std::vector<Visit> expected = {
        {"chunk", "odd ", 4, 20}, {"chunk", "even", 2, 32}, {"list", "outr", 32, 46},
        {"chunk", "in1 ", 2, 54}, {"list", "innr", 10, 68}, {"chunk", "in2 ", 2, 76},
        {"chunk", "last", 0, 86},
    };
    EXPECT_EQ(Walk(file), expected);
}

TEST_F(RiffParserTest, OpenReadsTheFileHeader) {
    clsRIFFParser parser;
    const std::string path = Write(Riff("AVI ", {Chunk("abcd", "12")}));
    ASSERT_TRUE(parser.OpenFile(path));
    EXPECT_EQ(parser.FileFourCC, "AVI ");
    // The size field counts what follows it: 4 bytes of form type, 8 of chunk header and 2 of
    // data. The file itself is 8 bytes longer.
    EXPECT_EQ(parser.FileSize, 14);
    EXPECT_EQ(parser.MyFileName, path);
}

TEST_F(RiffParserTest, OpenRefusesWhatIsNotAWholeRiffHeader) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"other form", "RIFX" + Le32(4) + "AVI "},
        {"identifier only", "RIFF"},
        {"header cut in the form type", "RIFF" + Le32(4) + "AV"},
    };
    for (const auto& c : cases) {
        clsRIFFParser parser;
        EXPECT_FALSE(parser.OpenFile(Write(c.bytes))) << c.name;
    }
    clsRIFFParser missing, folder;
    EXPECT_FALSE(missing.OpenFile((folder_ / "absent.avi").string()));
    EXPECT_FALSE(folder.OpenFile(folder_.path().string()));
}

TEST_F(RiffParserTest, HostileSizesNeitherOverflowNorReadPastTheFile) {
    clsRIFFParser parser;
    // A chunk claiming 4 GB with 4 bytes really there.
    ASSERT_TRUE(parser.OpenFile(Write(Riff("TEST", {ChunkWithSize("big ", 0xFFFFFFFF, "abcd")}))));
    parser.GetChunk();
    EXPECT_EQ(parser.ChunkType, "chunk");
    // Padding the claimed 0xFFFFFFFF to an even length gives 4294967296. The 32-bit field is
    // capped at its maximum, while ChunkLength() carries the full value.
    EXPECT_EQ(parser.ChunkSize, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(parser.ChunkLength(), std::int64_t{1} << 32);
    // The 2 GB asked for lie within the claimed length, so only the end of the file can limit the
    // read to 4 bytes.
    const std::vector<unsigned char> data = parser.ReadChunkData(std::int64_t{1} << 31);
    EXPECT_EQ(std::string(data.begin(), data.end()), "abcd");
    parser.GetChunk();
    EXPECT_EQ(parser.ChunkType, "eof");
    parser.GetChunk();
    EXPECT_EQ(parser.ChunkType, "eof");
    // Calls that end in "eof" are counted as well: one chunk and two ends make 3.
    EXPECT_EQ(parser.CurrentChunk, 3);
}

TEST_F(RiffParserTest, ListClaimingLessThanItsTypeIsEnteredWithSizeZero) {
    const std::string file = Riff("TEST", {"LIST" + Le32(2) + "tiny", Chunk("sub ", "ab")});
    // A size of 2 less the 4-byte type would be negative, so it is reported as 0. The type is
    // still read, and the next header starts right behind it, at 24.
    const std::vector<Visit> expected = {{"list", "tiny", 0, 24}, {"chunk", "sub ", 2, 32}};
    EXPECT_EQ(Walk(file), expected);
}

TEST_F(RiffParserTest, CutHeadersEndTheWalk) {
    const struct {
        const char* name;
        std::string tail;
    } cases[] = {
        {"chunk header", "abc"},
        {"chunk size", "abcd" + Le16(4)},
        {"list type", "LIST" + Le32(12) + "ty"},
    };
    for (const auto& c : cases) {
        // The whole chunk before the cut is still reported, but the incomplete header must not
        // show up as a visit.
        const std::vector<Visit> expected = {{"chunk", "one ", 2, 20}};
        EXPECT_EQ(Walk(Riff("TEST", {Chunk("one ", "12"), c.tail})), expected) << c.name;
    }
}

TEST_F(RiffParserTest, SkipChunkStepsOverAListsContents) {
    clsRIFFParser parser;
    ASSERT_TRUE(
        parser.OpenFile(Write(Riff("TEST", {List("skip", {Chunk("in  ", "1234")}), Chunk("next", "")}))));
    parser.GetChunk();
    ASSERT_EQ(parser.ChunkType, "list");
    // Without this call the next GetChunk would enter the list and return "in  ".
    parser.SkipChunk();
    parser.GetChunk();
    EXPECT_EQ(parser.ChunkFourCC, "next");
}

TEST_F(RiffParserTest, ChunkDataStopsAtThePaddedEndOfTheChunk) {
    clsRIFFParser parser;
    ASSERT_TRUE(parser.OpenFile(Write(Riff("TEST", {Chunk("one ", "xyz"), Chunk("two ", "after")}))));
    parser.GetChunk();
    const std::vector<unsigned char> data = parser.ReadChunkData(100);
    // The padding byte belongs to the data returned. The explicit length 4 keeps it in the
    // expected string, which would otherwise end at the zero.
    EXPECT_EQ(std::string(data.begin(), data.end()), std::string("xyz\0", 4));
    parser.GetChunk();
    EXPECT_EQ(parser.ChunkFourCC, "two ");
}

}  // namespace
}  // namespace korvel::probe
