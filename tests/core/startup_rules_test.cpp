// The pure rules of start-up: command line, supported files, map files, the open dialog.

#include "player/core/command_line.h"
#include "player/core/media_files.h"
#include "player/common/name_map.h"
#include "player/core/open_dialog.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace korvel::core {
namespace {

// raw is the text without its quotes, file is raw without the *Add marker, and play is false when
// the marker is there. "/m/my film.mkv" in quotes with *Add behind it gives a raw text with the
// marker, a file without it, and play false. A lone quote leaves nothing.
TEST(CommandLine, QuotesAndAddMarker) {
    struct Case {
        std::string args, raw, file;
        bool play;
    };
    const Case cases[] = {
        {"", "", "", true},
        {"/m/a.mkv", "/m/a.mkv", "/m/a.mkv", true},
        {"\"/m/my film.mkv\" *Add", "/m/my film.mkv *Add", "/m/my film.mkv", false},
        {"/m/a.mp3 /m/b.mp3", "/m/a.mp3 /m/b.mp3", "/m/a.mp3 /m/b.mp3", true},  // one path that does not exist
        {"*Add", "*Add", "", false},
        {"\"", "", "", true},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.raw, c.raw) << c.args;
        EXPECT_EQ(line.startupFile, c.file) << c.args;
        EXPECT_EQ(line.playOnAdd, c.play) << c.args;
    }
    // The program name is dropped and the rest joined with single spaces. No quotes are put around
    // a path with a space, so the text has the form of raw above.
    const char* argv[] = {"korvel", "/m/my film.mkv", "*Add"};
    EXPECT_EQ(ArgumentsText(3, argv), "/m/my film.mkv *Add");
}

// Where the start-up file enters: made absolute against the working folder, lexically normal,
// and the hand-over text rebuilt from it.
TEST(CommandLine, StartupFileIsMadeAbsolute) {
    struct Case {
        std::string args, folder, raw, file;
        bool play;
    };
    const std::string films = "/home/u/films";
    // The folder is put in front, then the path is tidied as text: ../other//clip.mp4 in
    // /home/u/films gives /home/u/other/clip.mp4. A leading dash, a "pipe:" prefix and shell
    // characters are just parts of a name, and once the path is absolute it starts with a slash.
    // The marker is put back behind the new path in raw, not into the file.
    const Case cases[] = {
        {"clip.mp4", films, "/home/u/films/clip.mp4", "/home/u/films/clip.mp4", true},
        {"clip.mp4 *Add", films, "/home/u/films/clip.mp4 *Add", "/home/u/films/clip.mp4", false},
        {"\"my film.mkv\" *Add", films, "/home/u/films/my film.mkv *Add", "/home/u/films/my film.mkv", false},
        {"./sub/../clip.mp4", films, "/home/u/films/clip.mp4", "/home/u/films/clip.mp4", true},
        {"../other//clip.mp4", films, "/home/u/other/clip.mp4", "/home/u/other/clip.mp4", true},
        {"-x.mp4", films, "/home/u/films/-x.mp4", "/home/u/films/-x.mp4", true},
        {"pipe:1.mp4 *Add", films, "/home/u/films/pipe:1.mp4 *Add", "/home/u/films/pipe:1.mp4", false},
        {"a b;$(x) `y`|z.mkv", films, "/home/u/films/a b;$(x) `y`|z.mkv", "/home/u/films/a b;$(x) `y`|z.mkv",
         true},
        {"/m/./x/../a.mkv", films, "/m/a.mkv", "/m/a.mkv", true},  // text only: /m/x need not exist
        {"//m/a.mkv", "", "/m/a.mkv", "/m/a.mkv", true},
        // A bare start stays bare, and the lone marker names no file.
        {"", films, "", "", true},
        {"*Add", films, "*Add", "", false},
        // No folder to take a relative name from: it stays as given (and is never handed over).
        {"clip.mp4", "", "clip.mp4", "clip.mp4", true},
        {"clip.mp4", "relative/folder", "clip.mp4", "clip.mp4", true},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.args, c.folder);
        EXPECT_EQ(line.raw, c.raw) << c.args << " in " << c.folder;
        EXPECT_EQ(line.startupFile, c.file) << c.args << " in " << c.folder;
        EXPECT_EQ(line.playOnAdd, c.play) << c.args << " in " << c.folder;
    }
    // Leaving the folder out means the current working folder, unlike an empty folder, which
    // leaves a relative name as it is.
    EXPECT_EQ(ParseCommandLine("clip.mp4").startupFile,
              (std::filesystem::current_path() / "clip.mp4").string());
}

// The file really exists behind the link, so a version that resolved links would return the path
// under "real" and fail here. The path must keep the name the user gave.
TEST(CommandLine, SymbolicLinksStayAsGiven) {
    const test::TempFolder folder;
    std::filesystem::create_directory(folder / "real");
    std::filesystem::create_directory_symlink(folder / "real", folder / "link");
    test::WriteBytes(folder / "real/clip.mp4", "x");
    EXPECT_EQ(ParseCommandLine("link/clip.mp4", folder.path().string()).startupFile,
              (folder / "link/clip.mp4").string());
}

TEST(MediaFiles, SupportedByLowerCaseExtensionOfLastComponent) {
    // What counts is the text after the last dot of the last component, in any case. So
    // song.mp3.txt is a txt file, the dot in the folder /m.mkv says nothing about the file in it,
    // and a trailing dot leaves an empty extension.
    const std::pair<const char*, bool> cases[] = {
        {"/m/song.mp3", true},   {"/m/SONG.MP3", true},      {"/m/song.mp3.txt", false},
        {"/m/clip.3gpp", true},  {"/m/clip.hdmov", true},    {"/m/noext", false},
        {"/m/trailingdot.", false}, {"/m.mkv/file", false},  {"", false},
    };
    for (const auto& [path, supported] : cases) EXPECT_EQ(IsSupportedMediaFile(path), supported) << path;
    EXPECT_EQ(FileNameOfPath("/a/b/c.mkv"), "c.mkv");
    EXPECT_EQ(FileNameOfPath("c.mkv"), "c.mkv");
    // A path that ends in a slash has an empty file name, not the name of its last folder.
    EXPECT_EQ(FileNameOfPath("/a/b/"), "");
}

class MapFileTest : public ::testing::Test {
protected:
    // The stream is a temporary and closes at the end of its statement, so the text is on disk
    // before the path is returned. Binary mode keeps the \r\n endings as written.
    std::string write(const std::string& text) {
        std::ofstream(path_, std::ios::binary) << text;
        return path_.string();
    }
    // Both tests use this one name, and each write() replaces the text of the one before.
    std::filesystem::path path_ = std::filesystem::path(::testing::TempDir()) / "maps.txt";
};

TEST_F(MapFileTest, KeysAndValuesTrimmedNumbersNeverMatch) {
    // A line without a comma is skipped and does not make the file incomplete. The "12" line is
    // stored, so the size is 3, but looking it up finds nothing. The \r of the first line must go
    // with the trimmed spaces, or the value would not match.
    const common::MapFileResult r = common::ReadMapFile(write("h264 , H.264 / AVC\r\nno comma line\n12, twelve\naac,AAC, LC\n"));
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.map.find("h264"), "H.264 / AVC");
    EXPECT_EQ(r.map.find("aac"), "AAC, LC");  // the value is everything after the first comma
    EXPECT_EQ(r.map.find("12"), std::nullopt);
    EXPECT_EQ(r.map.size(), 3u);
}

TEST_F(MapFileTest, BrokenFileKeepsWhatCouldBeRead) {
    // A repeated key keeps its first value and marks the result incomplete, but reading goes on,
    // so flac on the line after it is still found.
    const common::MapFileResult repeated = common::ReadMapFile(write("mp3, MPEG Audio\nmp3, again\nflac, FLAC\n"));
    EXPECT_FALSE(repeated.complete);
    EXPECT_EQ(repeated.map.find("mp3"), "MPEG Audio");
    EXPECT_EQ(repeated.map.find("flac"), "FLAC");

    // A missing file gives an empty map marked incomplete, so a caller can go on without the
    // names.
    const common::MapFileResult missing = common::ReadMapFile((path_.parent_path() / "absent.txt").string());
    EXPECT_FALSE(missing.complete);
    EXPECT_EQ(missing.map.size(), 0u);
}

TEST(OpenDialog, FilterListsAllTypes) {
    const std::string filter = OpenFilesFilter();
    // rfind with position 0 can match at the very start and nowhere else, which makes it a test
    // for a prefix.
    EXPECT_EQ(filter.rfind("All Supported Formats|*.wav;*.flv;*.mka;", 0), 0u);
    // The seam between the combined entry and the first single one: the list of all patterns ends
    // with *.asf, and the label and pattern pairs begin with WAV.
    EXPECT_NE(filter.find(";*.asf|WAV|*.wav|FLV|*.flv"), std::string::npos);
    EXPECT_TRUE(filter.ends_with("|ASF|*.asf"));

    const auto names = NameFilters(filter);
    // One combined entry and 24 single types. Each label and pattern pair becomes one text, with
    // the patterns in brackets and spaces in place of the semicolons.
    ASSERT_EQ(names.size(), 25u);
    EXPECT_EQ(names[0].rfind("All Supported Formats (*.wav *.flv *.mka ", 0), 0u);
    EXPECT_EQ(names[24], "ASF (*.asf)");
}

TEST(OpenDialog, SelectionSplitsInDialogOrder) {
    using namespace std::string_literals;
    // Without a NUL inside, the text is one full path and not a folder followed by names.
    const auto one = SplitDialogSelection("/home/u/a.mkv");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].fullPath, "/home/u/a.mkv");

    // The first part is the folder and the others are names in it, parted by NUL characters. The s
    // suffix is needed: a plain literal would be cut at its first NUL and leave just the folder.
    const std::string many = "/home/u/films\0c.mkv\0a.mkv\0b.mp3"s;
    const auto three = SplitDialogSelection(many);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].name, "c.mkv");
    EXPECT_EQ(three[0].fullPath, "/home/u/films/c.mkv");
    EXPECT_EQ(three[2].fullPath, "/home/u/films/b.mp3");
    // The next dialog opens in the parent of the selected folder.
    EXPECT_EQ(FolderOfDialogResult(many), "/home/u");

    // The way back: full paths from one folder are folded into the folder followed by the names,
    // in the given order.
    EXPECT_EQ(DialogResultText({"/home/u/films/c.mkv", "/home/u/films/a.mkv"}),
              "/home/u/films\0c.mkv\0a.mkv"s);
    // For files in the root the folder is itself a slash, and joining must give /y.mkv and not
    // //y.mkv.
    EXPECT_EQ(SplitDialogSelection(DialogResultText({"/x.mkv", "/y.mkv"}))[1].fullPath, "/y.mkv");
}

}  // namespace
}  // namespace korvel::core
