// The work folder: private, named after its process, and gone once that process is.

#include "player/probe/work_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace korvel::probe {
namespace {

namespace fs = std::filesystem;

// Points XDG_RUNTIME_DIR and TMPDIR at temporary folders and checks where work folders are made,
// with which name and mode, and which left-over ones are removed. ScopedEnv sets a variable for
// one scope and then restores it, so the tests do not affect each other. The pid in a folder's
// name decides whether the folder is stale, so GonePid supplies the number of a process that has
// certainly ended.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied, because the pointer from getenv may no longer be valid after
        // setenv.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed again; setting it to "" would not be the same
    // state.
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Forks a child that ends at once and collects it. Without waitpid it would stay a zombie, and its
// pid would still count as existing.
pid_t GonePid() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and the buffered output the child copied from the test
    // process.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(WorkFolder, IsAFreshPrivateFolderNamedAfterItsProcessInAPrivateRuntimeFolder) {
    test::TempFolder runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
    // Filled beforehand to show that success clears the text and does not merely leave it alone.
    std::string refusal = "stale";
    EXPECT_EQ(WorkBaseFolder(&refusal), runtime.path());
    EXPECT_EQ(refusal, "");
    const WorkFolder first, second;
    EXPECT_NE(first.path(), second.path());
    EXPECT_EQ(fs::path(first.path()).parent_path(), runtime.path());
    EXPECT_TRUE(fs::path(first.path())
                    .filename()
                    .string()
                    .starts_with("korvel-work-" + std::to_string(::getpid()) + "-"));
    // lstat does not follow links, so a link to a folder would not pass as the folder itself.
    struct stat info {};
    ASSERT_EQ(::lstat(first.path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(WorkFolder, ARuntimeFolderNotPrivatelyOursIsRefusedInOneLine) {
    test::TempFolder root;
    fs::create_directory(root / "open");
    // Sets the mode to exactly 0777; the one from create_directory depends on the umask.
    fs::permissions(root / "open", fs::perms::all, fs::perm_options::replace);
    test::WriteBytes(root / "file", "x");
    // One folder open to everybody, one plain file and one missing path: each must lead to the
    // fallback in TMPDIR.
    for (const fs::path& runtime : {root / "open", root / "file", root / "missing"}) {
        ScopedEnv env("XDG_RUNTIME_DIR", runtime.string());
        ScopedEnv temp("TMPDIR", root.path().string());
        std::string refusal;
        EXPECT_EQ(WorkBaseFolder(&refusal), root.path()) << runtime;
        EXPECT_NE(refusal.find(runtime.string()), std::string::npos) << refusal;
        EXPECT_EQ(refusal.find('\n'), std::string::npos) << refusal;
        const WorkFolder work;  // made in the temp folder instead
        EXPECT_EQ(fs::path(work.path()).parent_path(), root.path()) << runtime;
    }
}

TEST(WorkFolder, FoldersOfGoneProcessesAreRemovedOthersKept) {
    test::TempFolder base;
    const std::string gone = std::to_string(GonePid());
    struct Case {
        std::string name;
        bool removed;
    };
    // A folder goes only if the prefix, a gone pid and a six-character ending all match;
    // "toolong1" has eight. Pid 1 exists on any running system.
    const Case cases[] = {
        {"korvel-work-" + gone + "-AbC123", true},
        {"korvel-work-" + std::to_string(::getpid()) + "-AbC123", false},  // this process's
        {"korvel-work-1-AbC123", false},                                   // a live process's
        {"korvel-work-" + gone + "-toolong1", false},                      // not our spelling
        {"korvel-work-AbC123", false},
        {"other-" + gone + "-AbC123", false},
    };
    for (const Case& c : cases) {
        fs::create_directory(base / c.name);
        // A file inside each folder means that removal has to take the contents too.
        test::WriteBytes(base / c.name / "img.jpg", "left over");
    }
    // A link of our spelling is not a folder of ours: neither it nor what it points at goes.
    fs::create_directory_symlink(base / cases[1].name, base / ("korvel-work-" + gone + "-Link01"));

    // Of the six folders and the link, only the first folder counts as removed.
    EXPECT_EQ(RemoveStaleWorkFolders(base.path()), 1);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(base / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_symlink(base / ("korvel-work-" + gone + "-Link01")));
    // The link leads to this folder, so following it during removal would have deleted the file.
    EXPECT_TRUE(fs::exists(base / cases[1].name / "img.jpg"));
}

}  // namespace
}  // namespace korvel::probe
