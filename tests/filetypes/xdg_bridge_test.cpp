// The desktop bridge on temporary XDG folders, checked by the desktop's own tools.

#include "tests/filetypes/xdg_test_support.h"

#include "filetypes/associations.h"
#include "filetypes/file_types.h"
#include "filetypes/mimeapps_list.h"
#include "filetypes/xdg_bridge.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <array>
#include <set>

#include <optional>

namespace korvel::filetypes {
namespace {

namespace fs = std::filesystem;
using korvel::test::ReadBytes;
using korvel::test::WriteBytes;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Follows an association from the registry store to the desktop. Associations writes the store and
// calls back into XdgBridge::sync(), which brings the desktop entries, the list of defaults and
// the MIME package in temporary XDG folders into line; the callback's answer decides whether a new
// association stays. The tests on ExecLine and KeyFileLines cover the text handling beneath that.
// The rest change the store or the list between calls and read the files back, partly through
// xdg-mime and gio, and skip those parts when a tool is not installed.
TEST(ExecLine, CommandsBecomeDesktopEntryExecValues) {
    const struct {
        std::string command, exec;
    } cases[] = {
        {"\"/opt/My Player/korvel\" %1", "\"/opt/My Player/korvel\" %f"},
        // A plain path goes unquoted: some tools take the program as the line's first word.
        {"\"/opt/korvel\" %1 *Add", "/opt/korvel %f \"*Add\""},
        // GLib finds the program by the first word before it reads "%%" as "%": the shell starts it.
        {"\"/opt/100%/korvel\" %1", R"(/bin/sh -c "exec \\"\\$0\\" \\"\\$@\\"" /opt/100%%/korvel %f)"},
        // Reserved characters are escaped inside the quotes; "%" doubles; then the value's
        // own escaping doubles every backslash.
        {QuoteProgram("/a$b/x\\y/korvel") + " %1", "\"/a\\\\$b/x\\\\\\\\y/korvel\" %f"},
        {"korvel %1", ""},
        {"", ""},
    };
    // An empty result means that no Exec value can be made, as for a program without quotes. In
    // the path with "$" and a backslash, quoting puts one backslash before "$" and makes the
    // backslash two; the value's own escaping then doubles these to two and four.
    for (const auto& c : cases) EXPECT_EQ(ExecLine(c.command), c.exec) << c.command;
}

TEST(KeyFileLines, EditsOneKeyAndKeepsEverythingElse) {
    // The text is awkward on purpose: a comment, a line without "=", blanks around "=", a key
    // given twice and no newline at the end.
    const std::string original =
        "# my comment\n[Default Applications]\ntext/plain=gedit.desktop;\n  odd line without equals\n"
        "video/mp4 = old.desktop;\nvideo/mp4=dup.desktop;\n\n[Added Associations]\nx/y=z.desktop;";
    auto file = KeyFileLines::parse(original);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->text(), original) << "parsing alone changes nothing";
    // For a key given twice the first line counts, and the blanks around "=" are not part of the
    // value.
    EXPECT_EQ(file->get("Default Applications", "video/mp4"), "old.desktop;");
    // Setting the key rewrites its first line and drops the duplicate, so "dup.desktop;" cannot
    // come back as a second answer.
    file->set("Default Applications", "video/mp4", "new.desktop;");
    // A new key goes after the last line of its group, before the blank line that parts it from
    // the next group.
    file->set("Default Applications", "audio/ogg", "a.desktop;");
    file->set("Added Associations", "x/y", "k.desktop;z.desktop;");
    // A missing group is added at the end after a blank line, and the last old line first gets the
    // newline it lacked.
    file->set("New Group", "k", "v");
    EXPECT_EQ(file->text(),
              "# my comment\n[Default Applications]\ntext/plain=gedit.desktop;\n  odd line without equals\n"
              "video/mp4=new.desktop;\naudio/ogg=a.desktop;\n\n[Added Associations]\nx/y=k.desktop;z.desktop;\n"
              "\n[New Group]\nk=v\n");
    file->remove("Default Applications", "audio/ogg");
    file->remove("Default Applications", "not/there");
    EXPECT_EQ(file->get("Default Applications", "audio/ogg"), std::nullopt);
    // The length 8 takes in the NUL after "b=c". Text with a NUL is refused as a whole, so such a
    // file is never edited and written back.
    EXPECT_FALSE(KeyFileLines::parse(std::string("[a]\nb=c\0", 8)));
    // Blanks around an item are trimmed and empty items are dropped.
    EXPECT_EQ(SplitList(" a.desktop; ;b.desktop"), (std::vector<std::string>{"a.desktop", "b.desktop"}));
}

// The members are declared in the order they depend on each other: the callback in associations_
// uses bridge_, and bridge_ works on store_. They are destroyed in reverse, so none outlives what
// it uses.
class XdgBridgeTest : public ::testing::Test {
protected:
    // The fresh folders have to be set up before XdgFolders::fromEnvironment() reads the
    // environment; the other way round the bridge would work on folders from before this test.
    void SetUp() override {
        testing::UseFreshXdgFolders(::testing::UnitTest::GetInstance()->current_test_info()->name());
        folders_ = XdgFolders::fromEnvironment();
        store_.emplace(registry_.path());
        bridge_.emplace(*store_, folders_);
        // The desktop tools only believe in entries whose program exists.
        program_ = testing::ProcessHome() / "bin" / "korvel";
        fs::create_directories(program_.parent_path());
        WriteBytes(program_, "#!/bin/sh\n");
        fs::permissions(program_, fs::perms::owner_all);
        // This is the link between the two halves: each time Associations tells the desktop, the
        // bridge syncs, and anything but "in line" counts as a refusal.
        associations_.emplace(*store_, program_.string(), "/opt/My Player/", [this] { return bridge_->sync().inLine(); });
        fs::create_directories(folders_.dataHome / "applications");
        // Another program that was the default before.
        WriteBytes(folders_.dataHome / "applications" / "other.desktop",
                   "[Desktop Entry]\nType=Application\nName=Other\nExec=" + program_.string() + " %f\n");
    }
    std::string list() const { return ReadBytes(bridge_->mimeAppsFile()); }
    // Gives nullopt both when the type has no default and when the list cannot be parsed, so a
    // test that expects nullopt does not tell the two apart.
    std::optional<std::string> defaultFor(const std::string& mimeType) const {
        auto file = KeyFileLines::parse(list());
        return file ? file->get("Default Applications", mimeType) : std::nullopt;
    }
    // Takes the first MIME type of the row, so each row must have at least one: front() on an
    // empty list is undefined.
    std::string mimeOf(std::size_t index) const { return MimeTypesOf(index).front(); }
    // Reads the problem the bridge has noted in the store; an empty string means there is none.
    std::string told() const {
        return associations_->ReadRegString(registry::kCurrentUser, kProblemKey, kProblemValue, "");
    }

    fs::path program_;
    korvel::test::TempFolder registry_;
    XdgFolders folders_;
    std::optional<registry::RegistryStore> store_;
    std::optional<XdgBridge> bridge_;
    std::optional<Associations> associations_;
};

TEST_F(XdgBridgeTest, AnAssociatedTypeMakesThePlayersEntryTheDefaultAndGivesItBack) {
    const std::string mkv = mimeOf(3);
    EXPECT_EQ(mkv, "video/x-matroska");
    // Another program holds the default, next to a comment and an unrelated type, so the test can
    // tell giving back from merely deleting.
    WriteBytes(bridge_->mimeAppsFile(), "# mine\n[Default Applications]\n" + mkv +
                                            "=other.desktop;\ntext/plain=gedit.desktop;\n");
    associations_->AssociateType(3);

    const std::string entry = ReadBytes(bridge_->playerEntryFile());
    // The line ends are part of the text, so a longer value would not match. The program path is
    // expected bare, which holds as long as the test's home folder needs no quoting.
    for (const std::string& line : std::vector<std::string>{
             "Name=Korvel\n", "Exec=" + program_.string() + " %f\n", "Icon=/opt/My Player/images/About.png\n",
             "TryExec=" + program_.string() + "\n", "MimeType=" + JoinList(AllMimeTypes()) + "\n"})
        EXPECT_THAT(entry, HasSubstr(line));
    EXPECT_THAT(entry, Not(HasSubstr("NoDisplay"))) << "in the application menu";
    const std::string add = ReadBytes(bridge_->addEntryFile());
    for (const std::string& line : std::vector<std::string>{"Name=Add to Korvel Playlist\n", "NoDisplay=true\n",
                                                            "Exec=" + program_.string() + " %f \"*Add\"\n",
                                                            "MimeType=" + JoinList(AllMimeTypes()) + "\n"})
        EXPECT_THAT(add, HasSubstr(line));
    // The validator prints nothing for entries it accepts, so empty output is the pass. Without
    // the tool this check is left out and the test goes on.
    if (testing::RunTool({"desktop-file-validate", "--version"}) != "<missing>") {
        EXPECT_EQ(testing::RunTool({"desktop-file-validate", bridge_->playerEntryFile().string(),
                                    bridge_->addEntryFile().string()}),
                  "");
    }
    // The list no longer names other.desktop for this type, so the previous default has to be
    // remembered elsewhere for DeassociateType to put it back below.
    EXPECT_EQ(defaultFor(mkv), "korvel.desktop;");
    EXPECT_THAT(list(), HasSubstr("text/plain=gedit.desktop;"));

    associations_->DeassociateType(3);
    EXPECT_EQ(list(), "# mine\n[Default Applications]\n" + mkv + "=other.desktop;\ntext/plain=gedit.desktop;\n")
        << "the file is as it was, byte for byte";
    EXPECT_TRUE(fs::exists(bridge_->playerEntryFile())) << "Open With still offers the player";

    // Deassociating the last type leaves both entries in place; it takes unregistering the
    // application to remove them.
    associations_->UnregisterApplication();
    EXPECT_FALSE(fs::exists(bridge_->playerEntryFile()));
    EXPECT_FALSE(fs::exists(bridge_->addEntryFile()));
}

TEST_F(XdgBridgeTest, ADefaultTheUserChoseAfterwardsStaysTheirs) {
    const std::string mp3 = mimeOf(4);
    associations_->AssociateType(4);
    EXPECT_EQ(defaultFor(mp3), "korvel.desktop;");
    auto file = KeyFileLines::parse(list());
    // Changes the list behind the bridge's back, as a desktop's settings dialog would, while the
    // store still says the type is ours.
    file->set("Default Applications", mp3, "other.desktop;");
    WriteBytes(bridge_->mimeAppsFile(), file->text());
    // The store and the list now disagree, and sync() must not settle that by taking the default
    // again.
    bridge_->sync();
    EXPECT_EQ(defaultFor(mp3), "other.desktop;");
    associations_->DeassociateType(4);
    EXPECT_EQ(defaultFor(mp3), "other.desktop;");
    EXPECT_THAT(list(), Not(HasSubstr("korvel")));
}

// Earlier versions wrote an entry per type and made those the defaults.
TEST_F(XdgBridgeTest, EntriesOfEarlierVersionsGiveWayToThePlayersEntry) {
    associations_->AssociateType(3);
    const fs::path old = bridge_->legacyEntryFile(3);
    WriteBytes(old, "[Desktop Entry]\nType=Application\nName=Korvel mkv File\nExec=/gone/korvel %f\nNoDisplay=true\n");
    auto file = KeyFileLines::parse(list());
    // An old per-type entry as default counts as ours, not as the user's choice, so unlike
    // other.desktop in the test before it is replaced by korvel.desktop.
    file->set("Default Applications", mimeOf(3), "korvel-mkv.desktop;");
    // In this group the old id is taken out and the other program's entry keeps its place.
    file->set("Added Associations", mimeOf(3), "korvel-mkv.desktop;other.desktop;");
    WriteBytes(bridge_->mimeAppsFile(), file->text());
    bridge_->sync();
    EXPECT_FALSE(fs::exists(old));
    EXPECT_EQ(defaultFor(mimeOf(3)), "korvel.desktop;");
    EXPECT_EQ(KeyFileLines::parse(list())->get("Added Associations", mimeOf(3)), "other.desktop;");
}

// The desktop is checked against the store at every apply: a program folder that moved is followed.
TEST_F(XdgBridgeTest, AMovedProgramFolderIsFollowed) {
    std::array<std::int16_t, kTypeCount> flags{};
    flags[3] = 1;
    associations_->ApplyAssociations(flags);
    const fs::path moved = testing::ProcessHome() / "moved" / "korvel";
    fs::create_directories(moved.parent_path());
    fs::copy_file(program_, moved, fs::copy_options::overwrite_existing);
    // A second Associations shares the store and the bridge. sync() takes no arguments, so the new
    // program path can reach the entries only by way of the store.
    Associations after(*store_, moved.string(), "/opt/Moved/", [this] { return bridge_->sync().inLine(); });
    // The flags are the same as before and .mkv is already ours, so nothing about the extension
    // changes; the entries must be rewritten all the same.
    after.ApplyAssociations(flags);
    EXPECT_THAT(ReadBytes(bridge_->playerEntryFile()), HasSubstr("Exec=" + moved.string() + " %f\n"));
    EXPECT_THAT(ReadBytes(bridge_->addEntryFile()), HasSubstr("Exec=" + moved.string() + " %f \"*Add\"\n"));
    EXPECT_EQ(defaultFor(mimeOf(3)), "korvel.desktop;");
}

TEST_F(XdgBridgeTest, TypesSharingAMimeTypeAreOneChoice) {
    for (std::size_t i = 0; i < kTypeCount; ++i)
        for (std::size_t j = 0; j < kTypeCount; ++j) {
            // The table's grouping has to match the MIME database for every pair of rows: two rows
            // have the same type exactly when one is in the other's sharing list.
            const auto sharing = TypesSharingMimeType(i);
            EXPECT_EQ(mimeOf(i) == mimeOf(j), std::find(sharing.begin(), sharing.end(), j) != sharing.end())
                << FileTypes()[i].name << " and " << FileTypes()[j].name << " in this MIME database";
        }
    const std::string mpeg = mimeOf(5);
    // Rows 5 and 7 share one MIME type, so there is one default for two associations. It may go
    // only when the last of them is deassociated.
    associations_->AssociateType(5);
    associations_->AssociateType(7);
    EXPECT_EQ(defaultFor(mpeg), "korvel.desktop;");
    associations_->DeassociateType(5);
    EXPECT_EQ(defaultFor(mpeg), "korvel.desktop;") << ".mpeg still opens with Korvel";
    associations_->DeassociateType(7);
    // No default before means that the key disappears from the list, rather than staying behind
    // with an empty value.
    EXPECT_EQ(defaultFor(mpeg), std::nullopt) << "there was no default before";
}

TEST_F(XdgBridgeTest, AnExtensionTheDatabaseDoesNotKnowGetsATypeOfOurs) {
    // kTypeCount stands for "none found"; the loop stops at the first row that needs a type of its
    // own.
    std::size_t unknown = kTypeCount;
    for (std::size_t i = 0; i < kTypeCount && unknown == kTypeCount; ++i)
        if (NeedsOwnMimeType(i)) unknown = i;
    if (unknown == kTypeCount) GTEST_SKIP() << "this MIME database knows every extension";
    const std::string own = mimeOf(unknown);
    associations_->AssociateType(static_cast<std::int16_t>(unknown));
    const std::string package = ReadBytes(bridge_->mimePackageFile());
    EXPECT_THAT(package, HasSubstr("<mime-type type=\"" + own + "\">"));
    EXPECT_THAT(package, HasSubstr("<glob pattern=\"*." + std::string(FileTypes()[unknown].name) + "\"/>"));
    EXPECT_EQ(defaultFor(own), "korvel.desktop;");
    associations_->DeassociateType(static_cast<std::int16_t>(unknown));
    EXPECT_TRUE(fs::exists(bridge_->mimePackageFile())) << "the player's entry still lists it";
    associations_->UnregisterApplication();
    EXPECT_FALSE(fs::exists(bridge_->mimePackageFile()));
}

// A list that may not be written keeps the store from saying "associated", and the user is told
// once.
TEST_F(XdgBridgeTest, AListThatMustNotBeWrittenIsLeftAsItIsAndTheTypeStaysUnassociated) {
    // The length 63 counts the NUL and the text after it: 23 for the first line, 31 up to the NUL,
    // 1 for the NUL itself and 8 for the rest.
    const std::string nul("[Default Applications]\nvideo/x-matroska=other.desktop;\0garbage\n", 63);
    // Each case sets up its own obstacle with make and describes it with read, because a folder in
    // the file's place cannot be compared as bytes.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::function<std::string(const fs::path&)> read;
    } cases[] = {
        {"NUL bytes", [&](const fs::path& f) { WriteBytes(f, nul); }, ReadBytes},
        {"read-only",
         [](const fs::path& f) {
             WriteBytes(f, "[Default Applications]\nvideo/x-matroska=other.desktop;\n");
             fs::permissions(f, fs::perms::owner_read | fs::perms::group_read);
         },
         ReadBytes},
        {"a folder in its place", [](const fs::path& f) { fs::create_directories(f / "inside"); },
         [](const fs::path& f) { return fs::is_directory(f / "inside") ? "folder" : "changed"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = bridge_->mimeAppsFile();
        fs::remove_all(file);
        c.make(file);
        const std::string before = c.read(file);
        // The sync in the callback cannot write the list and reports that it is not in line, so
        // Associations takes the new association back.
        associations_->AssociateType(3);
        EXPECT_EQ(c.read(file), before);
        EXPECT_FALSE(associations_->IsAssociated(".mkv", "Korvel.mkv"));
        EXPECT_TRUE(fs::exists(bridge_->playerEntryFile())) << "Open With offers the player all the same";
        EXPECT_NE(told(), "") << "the problem is kept, to be told once";

        // The rights come back first, and remove_all then clears a file or a folder alike, so that
        // the next attempt finds nothing in its way.
        fs::permissions(file, fs::perms::owner_all);
        fs::remove_all(file);
        associations_->AssociateType(3);
        EXPECT_TRUE(associations_->IsAssociated(".mkv", "Korvel.mkv")) << "a list that can be written again";
        EXPECT_EQ(defaultFor(mimeOf(3)), "korvel.desktop;");
        EXPECT_EQ(told(), "") << "nothing left to tell";
        // Without this the type would still be ours in the next case, and a refusal leaves alone
        // what was associated before.
        associations_->DeassociateType(3);
    }

    // A problem that stays is not told again.
    associations_->AssociateType(3);
    // This time the list turns read-only while the type is ours, so it is the deassociation that
    // the desktop cannot follow.
    fs::permissions(bridge_->mimeAppsFile(), fs::perms::owner_read);
    associations_->DeassociateType(3);
    // The sync inside DeassociateType has already noted the problem. This one meets the same
    // problem, so it reports it again but not as new.
    const auto again = bridge_->sync();
    EXPECT_FALSE(again.inLine());
    EXPECT_EQ(again.problem, told());
    EXPECT_FALSE(again.newProblem);
    fs::permissions(bridge_->mimeAppsFile(), fs::perms::owner_all);
}

// The entries launch the program with the file as one argument, wherever the program folder is:
// GLib's own launcher reads them.
TEST_F(XdgBridgeTest, EntriesLaunchFromAFolderWithPercentBlanksAndQuotes) {
    if (testing::RunTool({"gio", "version"}) == "<missing>") GTEST_SKIP() << "gio is not installed";
    // The percent sign forces the Exec form that goes through /bin/sh, and the blanks, both kinds
    // of quotes and the dollar sign must all survive that extra shell.
    const fs::path folder = testing::ProcessHome() / "100% \"odd\" 'folder' $HOME";
    const fs::path program = folder / "korvel";
    const fs::path record = testing::ProcessHome() / "arguments.txt";
    fs::create_directories(folder);
    WriteBytes(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.string() + "'\n");
    fs::permissions(program, fs::perms::owner_all);
    Associations moved(*store_, program.string(), folder.string() + "/", [this] { return bridge_->sync().inLine(); });
    // Registering the application is enough for both entries to exist; no type has to be
    // associated.
    moved.RegisterApplication();
    bridge_->sync();
    const fs::path clip = testing::ProcessHome() / "my clip.mkv";
    WriteBytes(clip, "x");
    const struct {
        fs::path entry;
        std::string arguments;
    } cases[] = {
        {bridge_->playerEntryFile(), clip.string() + "\n"},
        {bridge_->addEntryFile(), clip.string() + "\n*Add\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.filename().string());
        // A record left by the first entry would end the wait below at once and be read as the
        // second entry's result.
        fs::remove(record);
        testing::RunTool({"gio", "launch", c.entry.string(), clip.string()});
        // gio may return before the program has run, so this waits for the record, at most 100
        // times 50 ms, or five seconds.
        for (int i = 0; i < 100 && !fs::exists(record); ++i) QThread::msleep(50);
        // The shell creates the record when it opens the redirection, before the arguments are
        // written; the pause lets them arrive.
        QThread::msleep(100);
        EXPECT_EQ(ReadBytes(record), c.arguments) << ReadBytes(c.entry);
    }
}

// Every one of the 24 types offers the player once in "Open With", and "Add to Korvel Playlist",
// ticked or not; the defaults follow the ticks. A type of our own, unticked, has no default: the
// desktop picks one of our entries, and it must be the one that plays.
TEST_F(XdgBridgeTest, TheDesktopToolsSeeTheDefaultsComeAndGo) {
    if (testing::RunTool({"xdg-mime", "--version"}) == "<missing>") GTEST_SKIP() << "xdg-utils is not installed";
    std::set<std::string> mimeTypes;
    std::string previous = "[Default Applications]\n";
    // Every type but our own starts with other.desktop as its default. The set keeps a type shared
    // by several rows from being listed twice, which would spoil the byte comparison at the end.
    for (std::size_t i = 0; i < kTypeCount; ++i)
        for (const std::string& type : MimeTypesOf(i))
            if (mimeTypes.insert(type).second && type.find("x-korvel") == std::string::npos)
                previous += type + "=other.desktop;\n";
    WriteBytes(bridge_->mimeAppsFile(), previous);

    std::array<std::int16_t, kTypeCount> flags{};
    // Ticks every second row together with all rows that share its type. Otherwise a type could be
    // ticked in one row and not in another, and flags[i] would not tell whose default to expect.
    for (std::size_t i = 0; i < kTypeCount; i += 2)
        for (const std::size_t j : TypesSharingMimeType(i)) flags[j] = 1;
    associations_->ApplyAssociations(flags);
    for (std::size_t i = 0; i < kTypeCount; ++i) {
        const std::string type = mimeOf(i);
        SCOPED_TRACE(type);
        const bool ours = flags[i] || type.find("x-korvel") != std::string::npos;
        EXPECT_EQ(testing::RunTool({"xdg-mime", "query", "default", type}), ours ? "korvel.desktop" : "other.desktop");
        if (testing::RunTool({"gio", "version"}) == "<missing>") continue;
        const std::string offered = testing::RunTool({"gio", "mime", type});
        if (ours) {
            const std::string firstLine = offered.substr(0, offered.find('\n'));
            EXPECT_THAT(firstLine, StartsWith("Default application for"));
            EXPECT_THAT(firstLine, EndsWith(": korvel.desktop"));
        }
        // "Registered applications:" up to "Recommended applications:", one id a line.
        const std::size_t from = offered.find("Registered applications:");
        ASSERT_NE(from, std::string::npos) << offered;
        // If the second heading is missing, find gives npos, and the huge length that results
        // makes substr take everything up to the end.
        const std::string registered = offered.substr(from, offered.find("Recommended applications:") - from);
        for (const char* id : {"korvel.desktop", "korvel_playlist_add.desktop"}) {
            // The tab and the newline tie the match to a whole line, so an id that merely contains
            // this one is not counted.
            const std::string line = std::string("\t") + id + "\n";
            EXPECT_NE(registered.find(line), std::string::npos) << offered;
            // The first and the last match are at the same place, so there is exactly one.
            EXPECT_EQ(registered.find(line), registered.rfind(line)) << "offered once: " << offered;
        }
        // The id that a per-type entry of this row would have must not be offered any more.
        EXPECT_EQ(offered.find("korvel-" + std::string(FileTypes()[i].name) + ".desktop"), std::string::npos);
    }
    flags.fill(0);
    associations_->ApplyAssociations(flags);
    // Clearing all the flags brings the list back byte for byte, with no line for our own types,
    // which had no default to begin with.
    EXPECT_EQ(list(), previous);
    for (const std::string& type : mimeTypes)
        if (type.find("x-korvel") == std::string::npos) {
            EXPECT_EQ(testing::RunTool({"xdg-mime", "query", "default", type}), "other.desktop") << type;
        }
}

}  // namespace
}  // namespace korvel::filetypes
