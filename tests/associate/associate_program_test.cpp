// The real associate program in a temporary home, checked with the desktop's own tools.

#include "tests/filetypes/xdg_test_support.h"

#include "filetypes/file_types.h"
#include "filetypes/mimeapps_list.h"
#include "filetypes/xdg_bridge.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <set>

namespace korvel::associate {
namespace {

namespace fs = std::filesystem;
using filetypes::FileTypes;
using filetypes::kTypeCount;
using filetypes::MimeTypesOf;
using filetypes::testing::RunTool;
using korvel::test::ReadBytes;
using korvel::test::WriteBytes;

// The exit code is -1 until the program has ended by itself, so a run that was cut short cannot
// pass for a 0.
struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

// Runs the built program with the given arguments, and gives it at most 60000 ms, one minute. The
// output is gathered for the tests to compare as a whole.
ProgramRun associate(const std::vector<std::string>& arguments) {
    sys::ProcessRequest request;
    request.argv = {KORVEL_PROGRAM_DIR "/associate"};
    request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
    request.captureOutput = true;
    request.timeoutMs = 60000;
    ProgramRun run;
    // Output may come in several chunks, so each is appended. The callback refers to `run`, which
    // has to live until RunProcess returns.
    request.onOutput = [&](std::string_view chunk) { run.output += chunk; };
    const auto result = sys::RunProcess(request);
    run.exitCode = result.exited ? result.exitCode : -1;
    return run;
}

class AssociateProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once and keeps the test body from running, so nothing below
        // relies on missing tools.
        if (RunTool({"xdg-mime", "--version"}) == "<missing>") GTEST_SKIP() << "xdg-utils is not installed";
        filetypes::testing::UseFreshXdgFolders(::testing::UnitTest::GetInstance()->current_test_info()->name());
        folders_ = filetypes::XdgFolders::fromEnvironment();
        fs::create_directories(folders_.dataHome / "applications");
        // A second program for the types to belong to beforehand, so the earlier defaults name a
        // desktop entry that exists.
        WriteBytes(folders_.dataHome / "applications" / "other.desktop",
                   "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\n");
        registry_ = folders_.configHome / "korvel" / "registry";
    }
    // Both registry files in one string: a single comparison notices a change in either.
    std::string store() const {
        return ReadBytes(registry_ / "HKEY_CLASSES_ROOT.txt") + ReadBytes(registry_ / "HKEY_CURRENT_USER.txt");
    }

    filetypes::XdgFolders folders_;
    fs::path registry_;
};

TEST_F(AssociateProgram, AssociatesEveryTypeOnTheDesktopAndGivesThePreviousDefaultsBack) {
    std::set<std::string> known;
    std::string previous = "[Default Applications]\n";
    // Builds one default line for each MIME type. Types that several classes share are written
    // once, as insert() reports a repeat with false, and the x-korvel types are left out. `known`
    // then holds exactly the types whose default has to change hands and come back.
    for (std::size_t i = 0; i < kTypeCount; ++i)
        for (const std::string& type : MimeTypesOf(i))
            if (type.find("x-korvel") == std::string::npos && known.insert(type).second)
                previous += type + "=other.desktop;\n";
    WriteBytes(folders_.configHome / "mimeapps.list", previous);

    const ProgramRun associated = associate({"/Associate"});
    EXPECT_EQ(associated.exitCode, 0);
    EXPECT_EQ(associated.output, "") << "a first association asks nothing and says nothing";
    for (const std::string& type : known) EXPECT_EQ(RunTool({"xdg-mime", "query", "default", type}), "korvel.desktop") << type;
    const std::string entry = ReadBytes(folders_.dataHome / "applications" / "korvel.desktop");
    EXPECT_NE(entry.find("Exec=" KORVEL_PROGRAM_DIR "/korvel %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Icon=" KORVEL_PROGRAM_DIR "/images/About.png\n"), std::string::npos) << entry;

    const std::string before = store();
    // The argument is matched by letter case, and a second argument spoils it: neither call may
    // touch the registry.
    EXPECT_EQ(associate({"/associate"}).output, "");
    EXPECT_EQ(associate({"/Associate", "x"}).output, "");
    EXPECT_EQ(store(), before) << "other arguments do nothing";

    const ProgramRun deassociated = associate({"/DeAssociate"});
    EXPECT_EQ(deassociated.exitCode, 0);
    EXPECT_EQ(deassociated.output, "");
    // The file has to come back byte for byte, which also rules out leftover lines for the
    // x-korvel types.
    EXPECT_EQ(ReadBytes(folders_.configHome / "mimeapps.list"), previous);
    for (const std::string& type : known) EXPECT_EQ(RunTool({"xdg-mime", "query", "default", type}), "other.desktop") << type;
    const std::string after = store();
    // The search covers every class at once: one verb or icon key left under any of them fails
    // here.
    EXPECT_EQ(after.find("\\shell"), std::string::npos) << after;
    EXPECT_EQ(after.find("DefaultIcon"), std::string::npos) << after;
    for (const char* entry : {"korvel.desktop", "korvel_playlist_add.desktop"})
        EXPECT_FALSE(fs::exists(folders_.dataHome / "applications" / entry)) << entry;

    // The classes are known now, so associating again has to ask; with nobody to ask it is No.
    const ProgramRun unanswered = associate({"/Associate"});
    EXPECT_EQ(unanswered.exitCode, 0);
    EXPECT_NE(unanswered.output.find("answering No"), std::string::npos) << unanswered.output;
    // No leaves the registry as /DeAssociate left it.
    EXPECT_EQ(store(), after);
}

}  // namespace
}  // namespace korvel::associate
