// Playlist files: the text rules (M3U and XSPF, hostile input), and the player saving and
// opening them through the commands and taking them where files enter.

#include "menu_fixture.h"
#include "player/core/media_files.h"
#include "player/core/open_dialog.h"
#include "player/core/playlist_file.h"
#include "player/core/playlist_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace korvel::core {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// The extension is taken from the last path component and compared without regard to case.
// "/m/A.M3U" is therefore a playlist, while "/m.m3u/a" is none, because its dot belongs to a
// folder name.
TEST(PlaylistFile, FormatsByExtension) {
    EXPECT_EQ(PlaylistFormatOf("/m/a.m3u8"), PlaylistFormat::M3u);
    EXPECT_EQ(PlaylistFormatOf("/m/A.M3U"), PlaylistFormat::M3u);
    EXPECT_EQ(PlaylistFormatOf("/m/a.xspf"), PlaylistFormat::Xspf);
    EXPECT_EQ(PlaylistFormatOf("/m/a.pls"), std::nullopt);
    EXPECT_EQ(PlaylistFormatOf("/m.m3u/a"), std::nullopt);
    for (const char* path : {"/m/a.flac", "/m/b.WEBM", "/m/c.m2ts", "/m/d.opus", "/m/e.m4b", "/m/list.xspf"})
        EXPECT_TRUE(IsMediaOrPlaylistFile(path)) << path;
    // "/m/flac" shows that a name merely equal to an extension does not count; the dot is needed.
    for (const char* path : {"/m/a.txt", "/m/a.pls", "/m/a.exe", "/m/flac"}) EXPECT_FALSE(IsMediaOrPlaylistFile(path)) << path;
}

// A line ends up in the paths, in one of three counters by the reason it was skipped, or nowhere
// if it is blank or a directive. No file on disk is needed, as the paths are worked out from the
// text and the folder "/pl" alone.
TEST(PlaylistFile, M3uLinesAreLocalMediaFilesInOrder) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        Paths paths;
        int remote, notMedia, unreadable;
    };
    // The first row has "#c.mkv", which is dropped as a directive although it looks like a media
    // name, and no counter moves for it. The last row needs the s suffix: a plain literal would
    // end at the NUL when turned into a std::string, and the lines after it would never be tested.
    const Case cases[] = {
        // Relative to the playlist's folder, absolute, blanks and CR trimmed, directives skipped,
        // a mark of UTF-8 at the start.
        {"\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:12,A\r\na.flac\r\n  /x/b.webm \n\n#c.mkv\nsub/c.m2ts",
         {"/pl/a.flac", "/x/b.webm", "/pl/sub/c.m2ts"}, 0, 0, 0},
        // ".." is taken lexically; climbing above the root stays at the root.
        {"../up.mkv\n/a/../../../../b.mkv\nsub/./../c.mkv", {"/up.mkv", "/b.mkv", "/pl/c.mkv"}, 0, 0, 0},
        // Addresses: only local file URIs (percent-decoded); other schemes are counted.
        {"http://h/a.mp3\nhttps://h/b.mkv\nsmb://nas/c.mkv\nfile:///m/My%20Film%20%231.mkv\nfile://localhost/m/d.mkv\n"
         "file:/m/e.mkv\nFILE:///m/f.mkv",
         {"/m/My Film #1.mkv", "/m/d.mkv", "/m/e.mkv", "/m/f.mkv"}, 3, 0, 0},
        // A colon in a file name is no scheme.
        {"Act 1: Overture.flac\nC:\\Music\\x.mp3", {"/pl/Act 1: Overture.flac", "/pl/C:\\Music\\x.mp3"}, 0, 0, 0},
        // File URIs that name no local file: another host, a query, a broken escape, a NUL.
        {"file://nas/m/a.mkv\nfile:///m/a.mkv?x=1\nfile:///m/a%2.mkv\nfile:///m/a%00.mkv\nfile://\nfile:relative.mkv",
         {}, 0, 0, 6},
        // Other programs' files, nested playlists and folders are no media.
        {"/etc/passwd\nsetup.exe\nother.m3u8\n/m/films/\n/m/a.mkv.txt", {}, 0, 5, 0},
        // A NUL byte, and a line longer than any path.
        {"a\0b.mkv\n"s + std::string(kLongestPlaylistPath, 'x') + ".mkv\nok.mkv", {"/pl/ok.mkv"}, 0, 0, 2},
    };
    for (const Case& c : cases) {
        const PlaylistContents got = ParsePlaylist(c.text, PlaylistFormat::M3u, "/pl");
        EXPECT_EQ(got.paths, c.paths) << c.text;
        EXPECT_EQ(got.remote, c.remote) << c.text;
        EXPECT_EQ(got.notMedia, c.notMedia) << c.text;
        EXPECT_EQ(got.unreadable, c.unreadable) << c.text;
        // Lines that cannot be used, even those with a NUL or beyond the length limit, are only
        // counted. They do not mark an M3U file as damaged, and the lines after them are still
        // read.
        EXPECT_FALSE(got.damaged);
    }
}

TEST(PlaylistFile, XspfLocationsAreFileUrisOrRelativeReferences) {
    // The XML declaration must be the very first thing in a document, so the raw string starts
    // right after its opening parenthesis, with no line break before it.
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<playlist version="1" xmlns="http://xspf.org/ns/0/">
  <title>mix</title>
  <location>file:///not/a/track.mkv</location>
  <trackList>
    <track><location>file:///m/My%20Film%20%231.mkv</location><title>one</title></track>
    <track><location>sub/b%C3%A9.flac</location></track>
    <track><location>http://h/stream.mp3</location><location>file:///m/local.mp3</location></track>
    <track><location>https://h/only-remote.mp3</location></track>
    <track><title>no location</title></track>
    <track><location>file:///m/notes.txt</location></track>
    <track><location>  file:///m/<!-- c -->spaced.webm  </location></track>
  </trackList>
</playlist>)";
    const PlaylistContents got = ParsePlaylist(text, PlaylistFormat::Xspf, "/pl");
    // Seven tracks give four paths here and one in each counter below. The location directly under
    // the playlist element belongs to no track and is neither listed nor counted. The last path
    // shows that text split by an XML comment is joined before the blanks around it are trimmed.
    EXPECT_EQ(got.paths, (Paths{"/m/My Film #1.mkv", "/pl/sub/b\xC3\xA9.flac", "/m/local.mp3", "/m/spaced.webm"}));
    // Only the track whose sole location is remote counts. The one that offers http first and a
    // local file second yields the local file and adds nothing here.
    EXPECT_EQ(got.remote, 1);
    // This is the track without any location.
    EXPECT_EQ(got.unreadable, 1);
    EXPECT_EQ(got.notMedia, 1);
    EXPECT_FALSE(got.damaged);
}

// Three kinds of damage: a text that stops in the middle of a location, a closing tag that matches
// nothing, and nested entities. In the last, each level repeats the one before ten times, so 10
// characters in "a" become 100, 1000, 10000 and finally 100000 in "e".
TEST(PlaylistFile, BrokenXmlKeepsWhatCameBeforeTheDamage) {
    const char* broken[] = {
        "<playlist><trackList><track><location>file:///m/a.mkv</location></track><track><location>file:///m/b",
        "<playlist><trackList><track><location>file:///m/a.mkv</location></track></oops>",
        // An entity that would grow without end.
        "<!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]><playlist><trackList><track><location>file:///m/a.mkv"
        "</location></track><track><location>&e;</location></track></trackList></playlist>",
    };
    for (const char* text : broken) {
        const PlaylistContents got = ParsePlaylist(text, PlaylistFormat::Xspf, "/pl");
        // The track completed before the damage is kept, and the one being read when it struck is
        // dropped whole, so no half path such as "/m/b" gets into the list.
        EXPECT_EQ(got.paths, Paths{"/m/a.mkv"}) << text;
        EXPECT_TRUE(got.damaged) << text;
    }
    // Empty text is damaged as XML, which requires a root element, but as M3U it is simply a
    // playlist without entries.
    EXPECT_TRUE(ParsePlaylist("", PlaylistFormat::Xspf, "/pl").damaged);
    EXPECT_TRUE(ParsePlaylist("", PlaylistFormat::M3u, "/pl").paths.empty());
}

TEST(PlaylistFile, OneFileGivesAtMostTheLimit) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "/m/" + std::to_string(i) + ".mkv\n";
    const PlaylistContents got = ParsePlaylist(text, PlaylistFormat::M3u, "/pl");
    // An assertion rather than an expectation, since front() and back() below must not be called
    // on an empty vector.
    ASSERT_EQ(got.paths.size(), static_cast<std::size_t>(kMostPlaylistEntries));
    EXPECT_EQ(got.paths.front(), "/m/0.mkv");
    EXPECT_EQ(got.paths.back(), "/m/" + std::to_string(kMostPlaylistEntries - 1) + ".mkv");
    // Entries past the limit are still counted, so kept and left-out entries add up to the 100000
    // written.
    EXPECT_EQ(got.beyondLimit, 100000 - kMostPlaylistEntries);
}

// The names aim at particular traps: "/pl2" begins with the folder's text without lying below it,
// "#hash" looks like a directive, "Act 1:" and "x:" look like schemes, and outer blanks would be
// trimmed on reading. The literal with \xFF is split in two because the "b" of "bytes" would
// otherwise be taken as another hex digit.
TEST(PlaylistFile, WrittenFilesReadBackAsTheSameEntries) {
    // Names a line-based or XML file could get wrong.
    const Paths paths = {
        "/pl/beside.mkv",         "/pl/sub/below one.flac",    "/pl/Act 1: Overture.flac",
        "/pl/#hash.webm",         "/pl/100% sure.m2ts",        "/pl/caf\xC3\xA9 <&>\".opus",
        "/pl/line\nbreak.mkv",    "/pl/ trailing .mkv",        "/elsewhere/a.mkv",
        "/pl2/not-below.mkv",     "/pl/bad\xFF" "bytes.mkv",   "/pl/x:/y.mkv",
        "/pl/ leading.mkv",
    };
    std::vector<PlaylistItem> items;
    // The title carries a control character, which XML 1.0 does not allow even when escaped. Only
    // paths are compared after reading back, so the title may be altered but must not damage the
    // file.
    for (const std::string& path : paths) items.push_back({path, FileNameOfPath(path) + "\x01 title"});
    for (const PlaylistFormat format : {PlaylistFormat::M3u, PlaylistFormat::Xspf}) {
        const std::string text = FormatPlaylist(items, format, "/pl");
        const PlaylistContents back = ParsePlaylist(text, format, "/pl");
        EXPECT_EQ(back.paths, paths) << text;
        EXPECT_EQ(back.skipped(), 0) << text;
        EXPECT_FALSE(back.damaged) << text;
    }
    // M3U8 names entries beside or below the playlist relatively, others absolutely.
    const std::string m3u = FormatPlaylist(items, PlaylistFormat::M3u, "/pl");
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // two blanks before "title" are the replaced control character and the title's own blank.
    EXPECT_EQ(m3u.rfind("#EXTM3U\n#EXTINF:-1,beside.mkv  title\nbeside.mkv\n", 0), 0u) << m3u;
    // The "./" in front keeps a leading "#" from reading as a directive and a colon from reading
    // as a scheme. A name with a line break cannot stand on one line, so it is written as a file
    // URI with %0A.
    for (const char* line : {"\nsub/below one.flac\n", "\n./Act 1: Overture.flac\n", "\n./#hash.webm\n",
                             "\n/elsewhere/a.mkv\n", "\n/pl2/not-below.mkv\n", "\nfile:///pl/line%0Abreak.mkv\n"})
        EXPECT_NE(m3u.find(line), std::string::npos) << line;
    EXPECT_EQ(FileUri("/m/My Film #1.mkv"), "file:///m/My%20Film%20%231.mkv");
}

// Missing files come in as a separate argument because the parsed contents do not say what exists
// on disk. With nothing left out the text is empty. Otherwise each reason gets one line, with
// singular or plural wording by its count.
TEST(PlaylistFile, TheSummarySaysWhatWasLeftOutOnce) {
    PlaylistContents contents;
    EXPECT_EQ(PlaylistSkippedText("mix.m3u8", contents, 0, false), "");
    contents.remote = 2;
    contents.notMedia = 1;
    contents.unreadable = 1;
    contents.beyondLimit = 5;
    contents.damaged = true;
    EXPECT_EQ(PlaylistSkippedText("mix.m3u8", contents, 3, true),
              "Some entries of the playlist \"mix.m3u8\" were left out:\n"
              "3 files that do not exist\n"
              "2 network addresses (only local files are played)\n"
              "1 file of a type Korvel does not play\n"
              "1 entry that names no file\n"
              "5 entries beyond the first 10000\n"
              "The file is damaged: what follows the damage was not read.\n"
              "The file is larger than 16 MB: only its beginning was read.");
    // An unknown extension is kept and the new one appended, so "list.txt" becomes
    // "list.txt.m3u8". A playlist extension in capitals is accepted as it stands.
    EXPECT_EQ(PlaylistSavePath("/m/list"), "/m/list.m3u8");
    EXPECT_EQ(PlaylistSavePath("/m/list.txt"), "/m/list.txt.m3u8");
    EXPECT_EQ(PlaylistSavePath("/m/list.XSPF"), "/m/list.XSPF");
}

TEST(MediaDialog, OffersEveryTypeFirstAndKeepsTheAssociableFilter) {
    const std::string filter = MediaFilesFilter();
    EXPECT_EQ(filter.rfind("All Media Files|*.wav;*.flv;", 0), 0u);
    EXPECT_NE(filter.find(";*.asf;*.flac;*.opus;"), std::string::npos);
    EXPECT_NE(filter.find("|" + OpenFilesFilter() + "|FLAC|*.flac|"), std::string::npos);
    EXPECT_TRUE(filter.ends_with("|Y4M|*.y4m"));
    // One filter for all types, one for the associable types, then one for each extension in the
    // two tables, so the count follows when a table grows.
    EXPECT_EQ(NameFilters(filter).size(), 2 + kExtensions.size() + kFurtherExtensions.size());
    EXPECT_EQ(NameFilters(PlaylistFilesFilter()), std::vector<std::string>{"Playlists (*.m3u8 *.m3u *.xspf)"});
}

class PlaylistFilesTest : public test::MenuPlayerTest {
protected:
    // Creates a one-byte file, with its folders, and returns its full path. Any name works, so it
    // also serves for files that are no media.
    std::string media(const std::string& name) {
        fs::create_directories((folder_ / name).parent_path());
        std::ofstream(folder_ / name) << "x";
        return (folder_ / name).string();
    }
    // Unlike media(), this creates no folders, so the parent must already exist. Binary mode keeps
    // the line ends exactly as given.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
        return (folder_ / name).string();
    }
    Paths listed(const Player& player) const {
        Paths paths;
        for (const PlaylistEntry& entry : player.entries()) paths.push_back(entry.path);
        return paths;
    }
    // Runs what the event loop would have run by now: the box of what the files had to say.
    void settle() { clock.processPendingEvents(); }

    fs::path folder_ = temp_.path();
};

TEST_F(PlaylistFilesTest, FortyEntriesSavedAndOpenedAgainInTheSameOrder) {
    Player& player = start();
    Paths files;
    for (int i = 0; i < 40; ++i) {
        // Out of name order, in folders beside, below and away from the playlist.
        const int n = (i * 17) % 40;
        // The remainder by 3 picks the folder and the parity picks the type: 0 gives "lists/0
        // song.flac", 17 gives "elsewhere/17 clip.webm" and 34 gives "lists/sub/34 song.flac".
        files.push_back(media((n % 3 == 0 ? "lists/" : n % 3 == 1 ? "lists/sub/" : "elsewhere/") + std::to_string(n) +
                              (n % 2 ? " clip.webm" : " song.flac")));
    }
    player.AddFiles(files, false);
    ASSERT_EQ(listed(player), files);

    const Paths saved = {(folder_ / "lists/forty.m3u8").string(), (folder_ / "lists/forty.xspf").string()};
    // Both files are saved before either is opened, because the loop below empties the list first.
    for (const std::string& path : saved) {
        view.saveAnswer = path;
        ASSERT_TRUE(player.Execute("SavePlaylist"));
        ASSERT_TRUE(fs::exists(path)) << path;
    }
    for (const std::string& path : saved) {
        ASSERT_TRUE(player.Execute("RemoveAll"));
        ASSERT_TRUE(listed(player).empty());
        view.dialogAnswer = {path};
        ASSERT_TRUE(player.Execute("OpenPlaylist"));
        settle();
        EXPECT_EQ(listed(player), files) << path;
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty vector.
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
        // Opening plays the first entry.
        EXPECT_EQ(player.CurrentFile(), files.front()) << path;
    }
    // The M3U8 names the entries beside and below it relatively.
    std::ifstream in(folder_ / "lists/forty.m3u8");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\n0 song.flac\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nsub/1 clip.webm\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n" + (folder_ / "elsewhere/2 song.flac").string() + "\n"), std::string::npos) << text;
}

TEST_F(PlaylistFilesTest, MissingAndForeignEntriesAreSkippedWithOneSummary) {
    Player& player = start();
    const std::string a = media("a.flac"), b = media("b.webm"), bad = media("bad.mkv"), listedAlready = media("c.m2ts");
    player.AddFiles({listedAlready}, false);
    // Eight entries, of which two are added, two do not exist, one is remote, one is no media, one
    // is already listed and one is refused on adding.
    const std::string playlist = write("mix.m3u", "#EXTM3U\n" + a + "\ngone.mkv\nhttp://h/x.mp3\n/etc/passwd\n" + bad +
                                                       "\nc.m2ts\nb.webm\nalso-gone.ogg\n");
    player.Execute("dropOnList", Paths{playlist});
    settle();
    // The file that was in the list before stays first, and the new ones follow in playlist order.
    EXPECT_EQ(listed(player), (Paths{listedAlready, a, b}));
    ASSERT_EQ(messages.shown.size(), 1u);
    const std::string& text = messages.shown[0].text;
    EXPECT_NE(text.find("Some entries of the playlist \"mix.m3u\" were left out:\n2 files that do not exist\n"
                        "1 network address (only local files are played)\n1 file of a type Korvel does not play"),
              std::string::npos)
        << text;
    // What the entries had to say is in the same box.
    EXPECT_NE(text.find("\"c.m2ts\" is already in your playlist"), std::string::npos) << text;
    EXPECT_NE(text.find("bad.mkv"), std::string::npos) << text;

    // A playlist that cannot be read, and one of nothing but missing files: one box each.
    messages.shown.clear();
    player.Execute("dropOnList", Paths{(folder_ / "absent.xspf").string()});
    // Settling after each drop lets its box appear before the next drop begins, which keeps the
    // two reports apart.
    settle();
    player.Execute("dropOnList", Paths{write("empty.m3u8", "gone.mkv\n")});
    settle();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text.rfind("The playlist \"absent.xspf\" could not be read: The file does not exist", 0),
              0u);
    EXPECT_EQ(messages.shown[1].text,
              "Some entries of the playlist \"empty.m3u8\" were left out:\n1 file that does not exist");
}

TEST_F(PlaylistFilesTest, APlaylistEntersWhereverFilesDo) {
    const std::string a = media("a.opus"), b = media("b.m4b");
    const std::string playlist = write("list.xspf", FormatPlaylist({{a, "a"}, {b, "b"}}, PlaylistFormat::Xspf, ""));
    // The command line: the first entry plays.
    Player& player = start("\"" + playlist + "\"");
    EXPECT_EQ(listed(player), (Paths{a, b}));
    EXPECT_EQ(player.CurrentFile(), a);
    // A second start's hand-over and another program: added, nothing more.
    player.Execute("RemoveAll");
    player.Execute("handOver", playlist + " *Add");
    settle();
    EXPECT_EQ(listed(player), (Paths{a, b}));
    player.Execute("RemoveAll");
    player.Execute("addFiles", Paths{playlist});
    EXPECT_EQ(listed(player), (Paths{a, b}));
    // Dropped on the video: added, the first plays.
    player.Execute("RemoveAll");
    // The text file dropped along with the playlist is passed over without a message, as the last
    // check of this test confirms.
    player.Execute("dropOnVideo", Paths{playlist, media("notes.txt")});
    EXPECT_EQ(listed(player), (Paths{a, b}));
    EXPECT_EQ(player.CurrentFile(), a);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PlaylistFilesTest, SavingAnEmptyListOrToAnUnwritablePlaceSaysSo) {
    Player& player = start();
    EXPECT_FALSE(player.State("SavePlaylist").enabled);
    // The command is disabled for an empty list, yet executing it directly must still answer with
    // a message.
    player.Execute("SavePlaylist");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "The playlist holds no files to save.");

    player.AddFiles({media("a.flac")}, false);
    EXPECT_TRUE(player.State("SavePlaylist").enabled);
    view.saveAnswer = (folder_ / "a.flac/inside").string();  // a file is no folder
    player.Execute("SavePlaylist");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text.rfind("The playlist could not be saved: ", 0), 0u);
    // Cancelled: nothing written, nothing said.
    view.saveAnswer.clear();
    player.Execute("SavePlaylist");
    // The count is still that of the two earlier boxes, so cancelling added none.
    EXPECT_EQ(messages.shown.size(), 2u);
    // No playlist extension: saved as M3U8.
    view.saveAnswer = (folder_ / "kept").string();
    player.Execute("SavePlaylist");
    EXPECT_TRUE(fs::exists(folder_ / "kept.m3u8"));
}

}  // namespace
}  // namespace korvel::core
