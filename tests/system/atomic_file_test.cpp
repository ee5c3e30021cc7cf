#include "platform/system/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace korvel::sys {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

const std::string kOld = "old settings\r\n";
const std::string kNew(100000, 'n');  // long enough for a write to be cut short

TEST(WriteFileAtomically, CreatesTheFileAndItsFolder) {
    TempFolder folder;
    const fs::path target = folder / "korvel/deeper/Config.cfg";
    ASSERT_EQ(WriteFileAtomically(target, kNew), std::nullopt);
    EXPECT_EQ(ReadBytes(target), kNew);
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNothingElse) {
    TempFolder folder;
    WriteBytes(folder / "Config.cfg", kOld);
    ASSERT_EQ(WriteFileAtomically(folder / "Config.cfg", kNew), std::nullopt);
    EXPECT_EQ(ReadBytes(folder / "Config.cfg"), kNew);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Config.cfg"});
}

TEST(WriteFileAtomically, KeepsTheModeOfTheFileItReplaces) {
    TempFolder folder;
    WriteBytes(folder / "Config.cfg", kOld);
    fs::permissions(folder / "Config.cfg", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(WriteFileAtomically(folder / "Config.cfg", kNew), std::nullopt);
    EXPECT_EQ(fs::status(folder / "Config.cfg").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(WriteFileAtomically, WritesThroughASymbolicLink) {
    TempFolder folder;
    fs::create_directory(folder / "dotfiles");
    WriteBytes(folder / "dotfiles/Config.cfg", kOld);
    fs::create_symlink("dotfiles/Config.cfg", folder / "Config.cfg");
    ASSERT_EQ(WriteFileAtomically(folder / "Config.cfg", kNew), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(folder / "Config.cfg"));
    EXPECT_EQ(ReadBytes(folder / "dotfiles/Config.cfg"), kNew);
}

TEST(WriteFileAtomically, LeftoverTemporaryFileIsNeverTakenForTheRealOne) {
    TempFolder folder;
    WriteBytes(folder / "Config.cfg", kOld);
    WriteBytes(folder / "Config.cfg.1234-abc-0.tmp", "half a file from a crash");
    ASSERT_EQ(WriteFileAtomically(folder / "Config.cfg", kNew), std::nullopt);
    EXPECT_EQ(ReadBytes(folder / "Config.cfg"), kNew);
    EXPECT_EQ(ReadBytes(folder / "Config.cfg.1234-abc-0.tmp"), "half a file from a crash");
}

TEST(WriteFileAtomically, ParentThatIsAFileIsAnError) {
    TempFolder folder;
    WriteBytes(folder / "plain", kOld);
    const auto error = WriteFileAtomically(folder / "plain/Config.cfg", kNew);
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("plain"), std::string::npos);
    EXPECT_EQ(ReadBytes(folder / "plain"), kOld);
}

TEST(WriteFileAtomically, ReadOnlyFolderIsAnErrorAndKeepsTheFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root; the injected failures cover this";
    TempFolder folder;
    WriteBytes(folder / "Config.cfg", kOld);
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto error = WriteFileAtomically(folder / "Config.cfg", kNew);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, std::errc::permission_denied);
    EXPECT_EQ(ReadBytes(folder / "Config.cfg"), kOld);
}

// System calls that fail at one chosen step, the way a full disk or a lost folder would.
enum class Step { None, Open, OpenCollides, WriteHalfThenFull, WriteNothing, Fsync, Close, Rename };
Step gFailAt = Step::None;
int gCollisions = 0;

const FileCalls& FailingCalls() {
    static const FileCalls calls{
        [](const char* path, int flags, mode_t mode) -> int {
            if (gFailAt == Step::Open) return errno = EACCES, -1;
            if (gFailAt == Step::OpenCollides && gCollisions++ < 3) return errno = EEXIST, -1;
            return ::open(path, flags, mode);
        },
        [](int fd, const void* data, size_t size) -> ssize_t {
            if (gFailAt == Step::WriteNothing) return 0;
            if (gFailAt == Step::WriteHalfThenFull) {
                if (::lseek(fd, 0, SEEK_CUR) > 0) return errno = ENOSPC, -1;
                return ::write(fd, data, size / 2);
            }
            return ::write(fd, data, size);
        },
        [](int fd) -> int { return gFailAt == Step::Fsync ? (errno = EIO, -1) : ::fsync(fd); },
        [](int fd) -> int {
            const int result = ::close(fd);
            return gFailAt == Step::Close ? (errno = EIO, -1) : result;
        },
        [](const char* from, const char* to) -> int {
            return gFailAt == Step::Rename ? (errno = EXDEV, -1) : ::rename(from, to);
        },
    };
    return calls;
}

TEST(WriteFileAtomically, AnyFailingStepKeepsThePreviousFileAndCleansUp) {
    struct Case {
        const char* what;
        Step step;
        std::errc code;
    };
    const Case cases[] = {
        {"folder not writable", Step::Open, std::errc::permission_denied},
        {"disk full half way", Step::WriteHalfThenFull, std::errc::no_space_on_device},
        {"write makes no progress", Step::WriteNothing, std::errc::no_space_on_device},
        {"flush fails", Step::Fsync, std::errc::io_error},
        {"close reports a late write error", Step::Close, std::errc::io_error},
        {"rename fails", Step::Rename, std::errc::cross_device_link},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        WriteBytes(folder / "Config.cfg", kOld);
        gFailAt = c.step;
        const auto error = WriteFileAtomically(folder / "Config.cfg", kNew, FailingCalls());
        gFailAt = Step::None;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->code, c.code) << c.what;
        EXPECT_EQ(ReadBytes(folder / "Config.cfg"), kOld) << c.what;
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"Config.cfg"}) << c.what;
    }
}

TEST(WriteFileAtomically, TakesAnotherNameWhenTheTemporaryOneIsTaken) {
    TempFolder folder;
    gFailAt = Step::OpenCollides;
    gCollisions = 0;
    const auto error = WriteFileAtomically(folder / "Config.cfg", kNew, FailingCalls());
    gFailAt = Step::None;
    ASSERT_EQ(error, std::nullopt);
    EXPECT_EQ(ReadBytes(folder / "Config.cfg"), kNew);
}

}  // namespace
}  // namespace korvel::sys
