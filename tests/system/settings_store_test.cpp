// The single-instance records' INI file, in a temporary home.

#include "platform/system/qt/settings_store.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace korvel::sys {
namespace {

namespace fs = std::filesystem;

// A value the file holds already is not written again (a link to the file still names the file
// in place); a new value replaces the file.
TEST(SettingsStore, OnlyAChangedValueRewritesTheFile) {
    test::TempFolder home;
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    SettingsStore store("Records");
    ASSERT_TRUE(store.set("Setting", "txtHwnd", "8192"));
    const fs::path file = store.fileName();
    ASSERT_EQ(file.parent_path(), home / "config" / "korvel");
    fs::create_hard_link(file, home / "before");
    EXPECT_TRUE(store.set("Setting", "txtHwnd", "8192"));
    EXPECT_TRUE(fs::equivalent(file, home / "before"));
    EXPECT_TRUE(store.set("Setting", "txtHwnd", "8193"));
    EXPECT_FALSE(fs::equivalent(file, home / "before"));
    EXPECT_EQ(store.get("Setting", "txtHwnd", ""), "8193");
    if (saved)
        ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace korvel::sys
