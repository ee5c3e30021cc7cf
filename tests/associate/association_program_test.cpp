// associate's rules on a registry store in a temporary folder, with the question answered by
// the test.

#include "associate/association_program.h"
#include "filetypes/file_types.h"
#include "player/core/settings/settings_file.h"
#include "tests/registry/registry_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korvel::associate {
namespace {

using filetypes::ClassName;
using filetypes::Extension;
using filetypes::kTypeCount;
using registry::kClassesRoot;

// Runs the rules in process on a registry in the test's folder. `associations_` works on the store
// inside `store_`, so it is created after the store and, being declared later, destroyed before
// it. Questions and desktop notifications are recorded in the fixture instead of reaching a user
// or a desktop.
class AssociationProgramTest : public registry::testing::RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        store_.emplace(folder_);
        // Takes the place of telling the desktop: the call is counted and reported as done.
        associations_.emplace(*store_, "/opt/korvel/korvel", "/opt/korvel/", [this] {
            ++notifications_;
            return true;
        });
    }
    std::string get(const std::string& key, const std::string& name = "") {
        return registry::testing::get(*store_, kClassesRoot, key, name);
    }
    void put(const std::string& key, const std::string& data) {
        ASSERT_EQ(registry::testing::put(*store_, kClassesRoot, key, "", data), registry::Status::Success);
    }
    // Runs the program's rules; the question asked, if any, is kept and answered with `answer`.
    bool run(const std::string& arguments, bool answer = true) {
        return RunAssociationProgram(arguments, *associations_, [&](const std::string& question) {
            questions_.push_back(question);
            return answer;
        });
    }
    // The separator between the two files keeps text that moved from one to the other from
    // comparing equal.
    std::string snapshot() { return readBytes(classesFile()) + "\n--\n" + readBytes(userFile()); }
    bool allOurs() {
        for (std::size_t i = 0; i < kTypeCount; ++i)
            if (!associations_->IsAssociated(Extension(i), ClassName(i))) return false;
        return true;
    }

    std::optional<registry::RegistryStore> store_;
    std::optional<filetypes::Associations> associations_;
    std::vector<std::string> questions_;
    int notifications_ = 0;
};

TEST_F(AssociationProgramTest, FirstAssociationAsksNothingAndTakesEveryType) {
    put(".mp3", "Other.mp3");
    run("/Associate");
    EXPECT_TRUE(questions_.empty());
    EXPECT_TRUE(allOurs());
    // The earlier owner is kept beside the new one under OldAss, which is what deassociation gives
    // back.
    EXPECT_EQ(get(".mp3", "OldAss"), "Other.mp3");
    EXPECT_EQ(get("Korvel.asf\\shell\\Add To Playlist\\command"), "\"/opt/korvel/korvel\" %1 *Add");
    EXPECT_EQ(get("Korvel.asf\\DefaultIcon"), "/opt/korvel/icons/asf.ico");
    // One notification serves the whole run, not one for each type.
    EXPECT_EQ(notifications_, 1);

    const std::string before = snapshot();
    run("/Associate");
    EXPECT_TRUE(questions_.empty());
    EXPECT_EQ(snapshot(), before) << "everything associated already: nothing changes";
}

TEST_F(AssociationProgramTest, LostTypesAreNamedInTheQuestion) {
    run("/Associate");
    put(".wav", "Other.wav");
    put(".mp3", "Other.mp3");
    const std::string before = snapshot();

    run("/Associate", false);
    ASSERT_EQ(questions_.size(), 1u);
    // Each lost name has a blank on both sides, so two blanks stand between wav and mp3.
    EXPECT_EQ(questions_[0], std::string(kLostQuestion) + "\r\n wav  mp3 ");
    EXPECT_EQ(snapshot(), before) << "No changes nothing, not even for the types still ours";

    run("/Associate", true);
    EXPECT_TRUE(allOurs());
    // .wav had no owner before the first association. The saved value is therefore the one found
    // when it was taken back.
    EXPECT_EQ(get(".wav", "OldAss"), "Other.wav");
}

TEST_F(AssociationProgramTest, TypesSharingAMimeTypeAreLostTogether) {
    run("/Associate");
    // Only .m4v changes hands, yet the question has to name mp4 as well.
    put(".m4v", "Other.m4v");
    run("/Associate", false);
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_[0], std::string(kLostQuestion) + "\r\n mp4  m4v ");
}

// The player applies its flags at every start: they must say what the program did.
TEST_F(AssociationProgramTest, ThePlayersFlagsAreSetToWhatItDid) {
    const std::filesystem::path config = root_ / "Config.cfg";
    core::Settings settings;
    settings.AssociationFlags[3] = 1;
    // WriteSettingsFile gives a value that is false on success, hence ASSERT_FALSE.
    ASSERT_FALSE(core::WriteSettingsFile(config, settings));
    ASSERT_TRUE(run("/Associate"));
    // The flags come from asking the associations, not from the argument that was run, so the same
    // call gives all ones here and all zeros after /DeAssociate.
    SetPlayerFlags(config, *associations_);
    auto flags = core::ReadSettingsFile(config)->AssociationFlags;
    EXPECT_TRUE(std::all_of(flags.begin(), flags.end(), [](std::int16_t f) { return f == 1; }));
    ASSERT_TRUE(run("/DeAssociate"));
    SetPlayerFlags(config, *associations_);
    flags = core::ReadSettingsFile(config)->AssociationFlags;
    EXPECT_TRUE(std::all_of(flags.begin(), flags.end(), [](std::int16_t f) { return f == 0; }));
    EXPECT_EQ(core::ReadSettingsFile(config)->SnapshotPrefix, settings.SnapshotPrefix) << "the rest stays";

    SetPlayerFlags(root_ / "missing" / "Config.cfg", *associations_);
    EXPECT_FALSE(std::filesystem::exists(root_ / "missing")) << "no settings file is made";
}

TEST_F(AssociationProgramTest, DeassociationGivesBackWhatIsStillOursAndRemovesTheVerbs) {
    put(".mkv", "Other.mkv");
    run("/Associate");
    put(".avi", "Third.avi");  // taken by another program meanwhile
    // Three cases meet here. .mkv is still ours and has a saved owner, so it goes back to
    // Other.mkv. .wav is ours with nothing saved, so it ends empty. .avi now belongs to Third.avi
    // and must not be touched.
    run("/DeAssociate");
    EXPECT_EQ(get(".mkv"), "Other.mkv");
    EXPECT_EQ(get(".wav"), "");
    EXPECT_EQ(get(".avi"), "Third.avi");
    EXPECT_EQ(get(".avi", "OldAss"), "") << "left alone, saved value and all";
    // The class keys themselves stay, with their description as the default value. Asking for
    // child 0 must already say NoMoreItems, which shows that the verbs and the icon are gone.
    for (std::size_t i = 0; i < kTypeCount; ++i) {
        SCOPED_TRACE(ClassName(i));
        EXPECT_EQ(get(ClassName(i)), filetypes::ClassDescription(i));
        registry::Key key{};
        ASSERT_EQ(store_->openKey(kClassesRoot, ClassName(i), registry::Access::Read, key), registry::Status::Success);
        std::string child;
        EXPECT_EQ(store_->enumKey(key, 0, child), registry::Status::NoMoreItems) << "found " << child;
        (void)store_->closeKey(key);
    }
}

TEST_F(AssociationProgramTest, OtherArgumentsDoNothing) {
    // The whole argument string has to match, letter case and blanks included: "/Associate " with
    // a blank at its end is already another argument.
    for (const char* arguments : {"", "/associate", "/deassociate", "/ASSOCIATE", "/Associate ", " /Associate",
                                  "/Associate /DeAssociate", "Associate"})
        run(arguments);
    // Not even an empty registry file may appear.
    EXPECT_FALSE(std::filesystem::exists(classesFile()));
    EXPECT_TRUE(questions_.empty());
}

}  // namespace
}  // namespace korvel::associate
