/*
 * Checks which Config.cfg path ChooseSettingsPath picks: beside the program if that folder can be
 * written and is not below /usr, otherwise korvel/Config.cfg under XDG_CONFIG_HOME, or under
 * .config in HOME. The environment is shared by the whole process, so the fixture points both
 * variables at known folders before each test and puts them back afterwards.
 */
#include "player/core/settings/settings_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "settings_test_support.h"

namespace korvel::core {
namespace {

namespace fs = std::filesystem;

// HOME and XDG_CONFIG_HOME point into a temporary folder for each test and are restored after.
class SettingsPath : public ::testing::Test {
protected:
    void SetUp() override {
        // Saving has to come before setenv, or the temporary paths would be restored as the
        // originals.
        Save("HOME", home_);
        Save("XDG_CONFIG_HOME", xdg_);
        ::setenv("HOME", (folder_ / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder_ / "xdg").c_str(), 1);
    }
    void TearDown() override {
        Restore("HOME", home_);
        Restore("XDG_CONFIG_HOME", xdg_);
    }

    testing::TempFolder folder_;

private:
    static void Save(const char* name, std::optional<std::string>& into) {
        // Copies the text, since a later setenv may invalidate the pointer. An unset variable
        // leaves the optional empty, which Restore turns into unsetenv and not into an empty
        // value.
        if (const char* value = std::getenv(name)) into = value;
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::optional<std::string> home_, xdg_;
};

TEST_F(SettingsPath, WritableProgramFolderKeepsTheFileBesideTheProgram) {
    EXPECT_EQ(ChooseSettingsPath(folder_.path()), folder_ / "Config.cfg");
}

TEST_F(SettingsPath, OtherwiseTheUserConfigFolder) {
    const fs::path missing = folder_ / "no-such-program-folder";
    EXPECT_EQ(ChooseSettingsPath(missing), folder_ / "xdg/korvel/Config.cfg");

    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    // A relative XDG_CONFIG_HOME counts as unset; its meaning would depend on the current
    // directory.
    EXPECT_EQ(ChooseSettingsPath(missing), folder_ / "home/.config/korvel/Config.cfg");

    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ChooseSettingsPath(missing), folder_ / "home/.config/korvel/Config.cfg");
}

// Also for root, whose rights ignore the mode bits.
TEST_F(SettingsPath, ReadOnlyProgramFolderUsesTheUserConfigFolder) {
    const fs::path program = folder_ / "program";
    fs::create_directory(program);
    // Leaves the owner no write bit, and that has to decide, since a trial write by root would
    // succeed.
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(ChooseSettingsPath(program), folder_ / "xdg/korvel/Config.cfg");
    fs::permissions(program, fs::perms::owner_all);
}

// An installed player's folder is the package manager's, even where the user could write.
TEST_F(SettingsPath, ProgramFolderBelowUsrIsNeverUsed) {
    // Folders that exist, which root may write to.
    for (const char* installed : {"/usr/lib/", "/usr/lib", "/usr/local/lib", "/usr/../usr/lib"})
        EXPECT_EQ(ChooseSettingsPath(installed), folder_ / "xdg/korvel/Config.cfg") << installed;
    EXPECT_EQ(ChooseSettingsPath(folder_.path()), folder_ / "Config.cfg") << "a folder that only looks like one";
}

}  // namespace
}  // namespace korvel::core
