// The one rule for the user's base folders: an unset, empty or relative variable is ignored.

#include "platform/system/xdg_folders.h"

#include <gtest/gtest.h>

namespace korvel::sys {
namespace {

TEST(XdgFolders, OnlyAnAbsoluteValueCountsElseTheDefaultUnderHome) {
    struct Case {
        XdgBase base;
        const char* value;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    // An accepted value is also tidied: "/x/cache/" loses its final slash and "/x/../y/cache"
    // becomes "/y/cache". The home "/h/" likewise gives "/h/.config" without a double slash.
    // "~/share" counts as relative, since the tilde is not expanded.
    const Case cases[] = {
        {XdgBase::Config, "/x/config", "/h", "/x/config"},
        {XdgBase::Config, nullptr, "/h", "/h/.config"},
        {XdgBase::Config, "", "/h", "/h/.config"},
        {XdgBase::Config, "relative/config", "/h", "/h/.config"},
        {XdgBase::Config, "./config", "/h/", "/h/.config"},
        {XdgBase::Cache, "/x/cache/", "/h", "/x/cache"},
        {XdgBase::Cache, "/x/../y/cache", "/h", "/y/cache"},
        {XdgBase::Cache, "cache", "/h", "/h/.cache"},
        {XdgBase::Data, "/x/share", "/h", "/x/share"},
        {XdgBase::Data, "", "/h", "/h/.local/share"},
        {XdgBase::State, "/x/state", "/h", "/x/state"},
        {XdgBase::State, "state", "/h", "/h/.local/state"},
        // No home: nothing to put the default under.
        {XdgBase::Data, "~/share", "", ""},
        {XdgBase::Config, nullptr, "", ""},
        // The runtime folder has no default.
        {XdgBase::Runtime, "/run/user/1000", "/h", "/run/user/1000"},
        {XdgBase::Runtime, "run", "/h", ""},
        {XdgBase::Runtime, "", "/h", ""},
        {XdgBase::Runtime, nullptr, "/h", ""},
    };
    // No account folder is passed, so a case with the home "" has no home at all, and the result
    // does not depend on the account that runs the test.
    for (const Case& c : cases)
        EXPECT_EQ(XdgFolderFrom(c.base, c.value, HomeFolderFrom(c.home, {})), c.expected)
            << static_cast<int>(c.base) << " " << (c.value ? c.value : "(unset)") << " home " << c.home;
}

TEST(XdgFolders, HomeIsAnAbsoluteHomeVariableElseTheAccountsFolder) {
    struct Case {
        const char* value;
        const char* account;
        const char* expected;
    };
    // The variable is tried first, and the account's folder has to pass the same test: "ada" falls
    // back to "/home/account", but an account folder of "relative" is refused too and leaves the
    // result empty.
    const Case cases[] = {
        {"/home/ada", "/home/account", "/home/ada"},
        {nullptr, "/home/account", "/home/account"},
        {"", "/home/account", "/home/account"},
        {"ada", "/home/account", "/home/account"},
        {nullptr, "", ""},
        {nullptr, "relative", ""},
    };
    // Both values are plain arguments, so the test needs no change to the environment.
    for (const Case& c : cases)
        EXPECT_EQ(HomeFolderFrom(c.value, c.account), c.expected) << (c.value ? c.value : "(unset)");
}

}  // namespace
}  // namespace korvel::sys
