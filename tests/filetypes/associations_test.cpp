// The association rules on a real registry store in a temporary folder.

#include "filetypes/associations.h"
#include "filetypes/file_types.h"
#include "tests/registry/registry_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

namespace korvel::filetypes {
namespace {

using registry::kClassesRoot;
using registry::kCurrentUser;
using registry::testing::get;
using registry::testing::put;

// Runs Associations against a RegistryStore kept in a temporary folder and reads the stored values
// back through the fixture's get. The callback given to Associations plays the desktop: it counts
// its calls in notifications_ and answers with desktopFollows_, so a test can see how often the
// desktop was told and what happens when it refuses. The tests associate or deassociate by table
// index, singly or as a batch of flags, and then compare keys, whole files or the count. The
// FileTypeTable tests use no store and pin the names and the quoting that the rest relies on.
constexpr const char* kMissing = "<status 2>";
// The blank in the folder name makes quoting matter: a command is kQuoted followed by " %1", with
// the placeholder outside the quotes.
const std::string kProgram = "/opt/My Player/korvel";
const std::string kQuoted = "\"/opt/My Player/korvel\"";

std::string userKey(const std::string& extension) { return std::string(kFileExtsKey) + extension; }

class AssociationsTest : public registry::testing::RegistryTest {
protected:
    // The lambda reads desktopFollows_ when it is called, not here, so a test can change the
    // desktop's answer halfway through.
    void SetUp() override {
        RegistryTest::SetUp();
        store_.emplace(folder_);
        associations_.emplace(*store_, kProgram, "/opt/My Player/", [this] {
            ++notifications_;
            return desktopFollows_;
        });
    }
    // Inside the class the plain name get finds this member, so the body has to name the registry
    // helper in full. An empty name stands for the key's default value.
    std::string get(Key root, const std::string& key, const std::string& name = "") {
        return registry::testing::get(*store_, root, key, name);
    }
    // ASSERT_EQ returns from this helper, not from the test that called it: after a failed write
    // the test is marked as failed but runs on.
    void put(Key root, const std::string& key, const std::string& name, const std::string& data) {
        ASSERT_EQ(registry::testing::put(*store_, root, key, name, data), registry::Status::Success);
    }
    // Joins the bytes of both store files, so two equal snapshots prove that neither the classes
    // nor the user's values changed in between.
    std::string snapshot() { return readBytes(classesFile()) + "\n--\n" + readBytes(userFile()); }

    std::optional<registry::RegistryStore> store_;
    std::optional<Associations> associations_;
    int notifications_ = 0;
    bool desktopFollows_ = true;
};

TEST(FileTypeTable, RowsFollowTheTableNamingRules) {
    EXPECT_EQ(FileTypes()[0].name, "wav");
    EXPECT_EQ(FileTypes()[4].caption, "Mp3 Format Sound(*.mp3)");
    EXPECT_EQ(FileTypes()[23].name, "asf");
    EXPECT_EQ(Extension(17), ".3gp");
    EXPECT_EQ(ClassName(0), "Korvel.wav");
    EXPECT_EQ(ClassDescription(15), "Korvel hdmov File");
    EXPECT_EQ(IconFile("/p/", 7), "/p/icons/mpeg.ico");
    EXPECT_EQ(UnknownIconFile("/p/"), "/p/icons/Unkowen.bmp");
    // Index 24 is the first one past the table, whose last row is 23. It yields an empty string
    // rather than reading beyond the end.
    EXPECT_EQ(Extension(24), "");
    // Each caption must carry its own row's pattern: row 4, named "mp3", has to contain "(*.mp3)".
    for (const FileType& type : FileTypes())
        EXPECT_NE(std::string(type.caption).find("(*." + std::string(type.name) + ")"), std::string::npos)
            << type.name;
}

TEST(FileTypeTable, ProgramQuotingRoundTrips) {
    // Holds the four characters that get a backslash inside the quotes (double quote, dollar,
    // backquote and backslash) plus a blank, which the quotes alone protect.
    const std::string odd = "/a b/\"q\"/$HOME/`x`/back\\slash/korvel";
    EXPECT_EQ(QuoteProgram("/a b/korvel"), "\"/a b/korvel\"");
    EXPECT_EQ(QuoteProgram(odd), "\"/a b/\\\"q\\\"/\\$HOME/\\`x\\`/back\\\\slash/korvel\"");
    std::string rest;
    // Unquoting has to pass over the escaped quotes around q and stop at the closing one. What
    // follows comes back in rest with its leading blank.
    EXPECT_EQ(UnquoteProgram(QuoteProgram(odd) + " %1 *Add", &rest), odd);
    EXPECT_EQ(rest, " %1 *Add");
}

TEST_F(AssociationsTest, AssociateTypeWritesTheClassBothVerbsAndTheExtension) {
    associations_->AssociateType(4);
    // The two Old... rows expect an empty value, not kMissing: with nothing there before,
    // associating still saves an empty string as the previous value.
    const struct {
        Key root;
        std::string key, name, data;
    } expected[] = {
        {kClassesRoot, "Korvel.mp3", "", "Korvel mp3 File"},
        {kClassesRoot, "Korvel.mp3\\shell", "", ""},
        {kClassesRoot, "Korvel.mp3\\shell\\open", "", ""},
        {kClassesRoot, "Korvel.mp3\\shell\\open\\command", "", kQuoted + " %1"},
        {kClassesRoot, "Korvel.mp3\\shell\\Add To Playlist", "", ""},
        {kClassesRoot, "Korvel.mp3\\shell\\Add To Playlist\\command", "", kQuoted + " %1 *Add"},
        {kClassesRoot, "Korvel.mp3\\DefaultIcon", "", "/opt/My Player/icons/mp3.ico"},
        {kClassesRoot, ".mp3", "", "Korvel.mp3"},
        {kClassesRoot, ".mp3", "OldAss", ""},
        {kCurrentUser, userKey(".mp3"), "ProgID", "Korvel.mp3"},
        {kCurrentUser, userKey(".mp3"), "OldProgID", ""},
    };
    for (const auto& row : expected) EXPECT_EQ(get(row.root, row.key, row.name), row.data) << row.key << " " << row.name;
    EXPECT_TRUE(associations_->IsAssociated(".mp3", "Korvel.mp3"));
    EXPECT_FALSE(associations_->IsAssociated(".MP3", "korvel.mp3")) << "the class name compares exactly";
    EXPECT_EQ(notifications_, 1);
}

TEST_F(AssociationsTest, ReassociationRewritesClassesButKeepsTheFirstSavedValues) {
    put(kClassesRoot, ".mkv", "", "Other.mkv");
    put(kCurrentUser, userKey(".mkv"), "ProgID", "Other.UserChoice");
    associations_->AssociateType(3);
    // Someone damages the class; associating again mends it and leaves the extension alone.
    put(kClassesRoot, "Korvel.mkv\\shell\\open\\command", "", "broken");
    // If the second call saved the previous class again, OldAss would become "Korvel.mkv" and
    // "Other.mkv" would be lost. So the class is rewritten while the extension, already ours, is
    // skipped.
    associations_->AssociateType(3);
    EXPECT_EQ(get(kClassesRoot, "Korvel.mkv\\shell\\open\\command"), kQuoted + " %1");
    EXPECT_EQ(get(kClassesRoot, ".mkv", "OldAss"), "Other.mkv");
    EXPECT_EQ(get(kCurrentUser, userKey(".mkv"), "OldProgID"), "Other.UserChoice");
    EXPECT_EQ(notifications_, 1) << "an extension already ours is not changed again";
}

TEST_F(AssociationsTest, DeassociationGivesThePreviousValuesBack) {
    const struct {
        const char* name;
        std::optional<std::string> previousClass;  // the extension's (default) before
        std::optional<std::string> previousUser;   // the FileExts ProgID before
        std::string restoredClass, restoredUser;
    } cases[] = {
        {"another program's class", "Other.mp3", "Other.UserChoice", "Other.mp3", "Other.UserChoice"},
        {"nothing before: the value comes back empty", std::nullopt, std::nullopt, "", ""},
        {"an empty value before", "", std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder while store_ and associations_ live on, so nothing
        // saved by the case before can be given back in this one.
        std::filesystem::remove_all(folder_);
        // No value at all (nullopt) and an empty value are different starting points, so the first
        // writes nothing here. Both end as an empty value after the round trip.
        if (c.previousClass) put(kClassesRoot, ".mp3", "", *c.previousClass);
        if (c.previousUser) put(kCurrentUser, userKey(".mp3"), "ProgID", *c.previousUser);
        associations_->AssociateType(4);
        associations_->DeassociateType(4);
        EXPECT_EQ(get(kClassesRoot, ".mp3"), c.restoredClass);
        // Giving the value back also deletes the saved copy. In the first case "Other.mp3" moves
        // to OldAss, returns to the default value, and OldAss is gone.
        EXPECT_EQ(get(kClassesRoot, ".mp3", "OldAss"), kMissing);
        EXPECT_EQ(get(kCurrentUser, userKey(".mp3"), "ProgID"), c.restoredUser);
        EXPECT_EQ(get(kCurrentUser, userKey(".mp3"), "OldProgID"), kMissing);
        EXPECT_EQ(get(kClassesRoot, "Korvel.mp3\\shell\\open\\command"), kQuoted + " %1")
            << "the class keys stay";
    }
}

TEST_F(AssociationsTest, AnExtensionNowOwnedByAnotherProgramIsLeftAlone) {
    associations_->AssociateType(20);
    put(kClassesRoot, ".avi", "", "Other.avi");
    // Taken after the other program's write, so the comparison also covers what our association
    // left behind: the saved values and the user's ProgID must stay as they are.
    const std::string before = snapshot();
    const int notified = notifications_;
    associations_->DeassociateType(20);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(notifications_, notified);
}

TEST_F(AssociationsTest, ApplyingClearFlagsLeavesNoExtensionOursButKeepsTheClasses) {
    // One flag for each table row, by index: nonzero asks for the association, zero for its
    // removal.
    std::array<std::int16_t, kTypeCount> flags{};
    flags.fill(1);
    associations_->ApplyAssociations(flags);
    EXPECT_EQ(notifications_, 1) << "one notification for the whole batch";
    EXPECT_EQ(get(kClassesRoot, std::string(kApplicationKey) + "\\shell\\Add To Playlist\\command"),
              kQuoted + " %1 *Add");
    flags.fill(0);
    associations_->ApplyAssociations(flags);
    EXPECT_EQ(notifications_, 2);
    for (std::size_t i = 0; i < kTypeCount; ++i) {
        // These extensions had no class before the first apply, so what is given back is the empty
        // value.
        EXPECT_EQ(get(kClassesRoot, Extension(i)), "") << Extension(i);
        EXPECT_EQ(get(kClassesRoot, ClassName(i)), ClassDescription(i));
        EXPECT_EQ(get(kClassesRoot, ClassName(i) + "\\DefaultIcon"), IconFile("/opt/My Player/", i));
    }
    // A third apply with the same flags still asks the desktop, which raises the count to 3, but
    // must not rewrite the classes file, which its time of change shows.
    const auto stamp = std::filesystem::last_write_time(classesFile());
    associations_->ApplyAssociations(flags);
    EXPECT_EQ(notifications_, 3) << "the desktop is checked against the store at every apply";
    EXPECT_EQ(std::filesystem::last_write_time(classesFile()), stamp) << "nothing changed, nothing written";
    EXPECT_NE(get(kClassesRoot, std::string(kApplicationKey) + "\\shell\\open\\command"), kMissing)
        << "the application stays registered";
}

// The store never says "associated" while the desktop opens the files with another program.
TEST_F(AssociationsTest, WhatTheDesktopCouldNotFollowIsGivenBack) {
    put(kClassesRoot, ".mkv", "", "Other.mkv");
    associations_->AssociateType(4);
    const std::string before = get(kClassesRoot, ".mp3");
    // The desktop now refuses. In the coming batch .mkv (3) is new and .mp3 (4) is already ours,
    // so a refusal may undo the first and must not touch the second.
    desktopFollows_ = false;
    std::array<std::int16_t, kTypeCount> flags{};
    flags[3] = flags[4] = 1;
    associations_->ApplyAssociations(flags);
    EXPECT_EQ(get(kClassesRoot, ".mkv"), "Other.mkv");
    EXPECT_EQ(get(kCurrentUser, userKey(".mkv"), "ProgID"), "");
    EXPECT_TRUE(associations_->IsAssociated(".mp3", "Korvel.mp3")) << "associated before: stays";
    desktopFollows_ = true;
    // The same flags are tried again once the desktop follows. OldAss must hold "Other.mkv" again,
    // which shows that the undo put the real previous class back.
    associations_->ApplyAssociations(flags);
    EXPECT_TRUE(associations_->IsAssociated(".mkv", "Korvel.mkv"));
    EXPECT_EQ(get(kClassesRoot, ".mkv", "OldAss"), "Other.mkv");
}

TEST(FileTypeTable, TypesSharingAMimeTypeAreOneChoice) {
    // The answer includes the index asked for and comes in ascending order: 6 gives 5, 6 and 7.
    EXPECT_EQ(TypesSharingMimeType(6), (std::vector<std::size_t>{5, 6, 7}));
    EXPECT_EQ(TypesSharingMimeType(10), (std::vector<std::size_t>{9, 10}));
    EXPECT_EQ(TypesSharingMimeType(3), (std::vector<std::size_t>{3}));
    EXPECT_TRUE(TypesSharingMimeType(24).empty());
}

TEST_F(AssociationsTest, IndexesOutsideTheTableDoNothing) {
    // One below the table, the first past its end, and the largest value the parameter type holds.
    for (const std::int16_t index : {std::int16_t{-1}, std::int16_t{24}, std::int16_t{32767}}) {
        associations_->AssociateType(index);
        associations_->DeassociateType(index);
    }
    // Not even an empty store file appears, so the index is refused before anything is written.
    EXPECT_FALSE(std::filesystem::exists(classesFile()));
    EXPECT_EQ(notifications_, 0);
}

TEST_F(AssociationsTest, RegisterVerbWithoutIconNamesTheProgram) {
    // With no icon given, DefaultIcon gets the quoted program. The last argument is appended as it
    // is after " %1", so it has to bring its own leading blank.
    associations_->RegisterVerb("Test.Class", "Desc", "play", "", " -x");
    EXPECT_EQ(get(kClassesRoot, "Test.Class\\DefaultIcon"), kQuoted);
    EXPECT_EQ(get(kClassesRoot, "Test.Class\\shell\\play\\command"), kQuoted + " %1 -x");
}

TEST_F(AssociationsTest, ReadRegStringRules) {
    ::setenv("KORVEL_TEST_SUB", "expanded", 1);
    // The same text is stored under two value types: the variable is replaced in the ExpandString
    // value, while the plain one comes back as written.
    ASSERT_EQ(registry::testing::put(*store_, kCurrentUser, "K", "exp", "a %KORVEL_TEST_SUB% b",
                                     registry::ValueType::ExpandString),
              registry::Status::Success);
    put(kCurrentUser, "K", "plain", "a %KORVEL_TEST_SUB% b");
    // The length 12 (6 + 1 + 5) is needed to get the NUL and "after" into the value; reading must
    // then stop at the NUL.
    put(kCurrentUser, "K", "nul", std::string("before\0after", 12));
    const struct {
        const char* key;
        const char* name;
        const char* expected;
    } cases[] = {
        {"K", "exp", "a expanded b"},
        {"K", "plain", "a %KORVEL_TEST_SUB% b"},
        {"K", "nul", "before"},
        {"K", "missing", "dflt"},
        {"Missing\\Key", "", "dflt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(associations_->ReadRegString(kCurrentUser, c.key, c.name, "dflt"), c.expected) << c.name;
    // The extension is passed without its dot here, and "-1" is the answer for one that has no
    // class.
    EXPECT_EQ(associations_->ExtensionProgID("zzz"), "-1");
    associations_->DeleteRegValue(kCurrentUser, "Missing\\Key", "x");  // nothing to delete: no harm
    associations_->DeleteRegValue(kCurrentUser, "K", "plain");
    EXPECT_EQ(get(kCurrentUser, "K", "plain"), kMissing);
}

TEST_F(AssociationsTest, AStoreThatCannotBeWrittenChangesNothingAndSaysNothing) {
    // A store folder below a regular file can be neither created nor written, whatever the rights.
    writeBytes(root_ / "plain-file", "x");
    registry::RegistryStore blocked(root_ / "plain-file" / "registry");
    // No callback is passed, so Associations also has to work with no desktop to tell. The failed
    // writes below must end quietly, without an exception.
    Associations associations(blocked, kProgram, "/opt/My Player/");
    associations.AssociateType(0);
    associations.DeassociateType(0);
    EXPECT_FALSE(associations.IsAssociated(".wav", "Korvel.wav"));
    EXPECT_EQ(associations.ExtensionProgID("wav"), "-1");
    EXPECT_EQ(readBytes(root_ / "plain-file"), "x");
}

}  // namespace
}  // namespace korvel::filetypes
