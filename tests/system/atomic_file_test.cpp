/*
 * Checks that a save through WriteFileAtomically ends with either the complete new file or the
 * untouched old one, and that a failed save leaves no temporary file. The file tests work on real
 * files in a TempFolder of their own and compare contents, modes and folder listings. The system
 * calls are passed in as a FileCalls table, which lets a test record how a file is opened or make
 * one step fail through gFailAt. Copying, and clearing away the temporary files of ended
 * processes, are tested beside it.
 */
#include "platform/system/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/leftovers.h"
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
    // Neither "korvel" nor "deeper" exists yet, so both levels have to be made before a file can
    // be opened there.
    ASSERT_EQ(WriteFileAtomically(target, kNew), std::nullopt);
    EXPECT_EQ(ReadBytes(target), kNew);
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNothingElse) {
    TempFolder folder;
    WriteBytes(folder / "Config.cfg", kOld);
    ASSERT_EQ(WriteFileAtomically(folder / "Config.cfg", kNew), std::nullopt);
    EXPECT_EQ(ReadBytes(folder / "Config.cfg"), kNew);
    // The listing covers the whole folder, so a temporary file that was not renamed away would
    // show up as a second name.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Config.cfg"});
}

TEST(WriteFileAtomically, KeepsTheModeOfTheFileItReplaces) {
    TempFolder folder;
    WriteBytes(folder / "Config.cfg", kOld);
    // 0600 differs from the 0644 that a default of 0666 gives under the common umask 022, so a
    // replacement with a fresh default mode would be noticed.
    fs::permissions(folder / "Config.cfg", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(WriteFileAtomically(folder / "Config.cfg", kNew), std::nullopt);
    EXPECT_EQ(fs::status(folder / "Config.cfg").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(WriteFileAtomically, ReplacesASymbolicLinkAndLeavesItsDestination) {
    struct Case {
        const char* what;
        const char* destination;  // relative to the folder
        bool exists;
    };
    const Case cases[] = {
        {"a link to another file", "elsewhere/passwd", true},
        {"a dangling link", "elsewhere/missing", false},
        {"a link to a link", "second-link", true},
    };
    // In the third case the chain runs from Config.cfg to second-link to elsewhere/passwd, and
    // only its first link may be replaced.
    for (const Case& c : cases) {
        TempFolder folder;
        fs::create_directory(folder / "elsewhere");
        WriteBytes(folder / "elsewhere/passwd", kOld);
        fs::permissions(folder / "elsewhere/passwd", fs::perms(0644));
        fs::create_symlink("elsewhere/passwd", folder / "second-link");
        fs::create_symlink(c.destination, folder / "Config.cfg");
        ASSERT_EQ(WriteFileAtomically(folder / "Config.cfg", kNew), std::nullopt) << c.what;
        // symlink_status looks at the name itself; status would follow a link that had stayed and
        // report the regular file behind it.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "Config.cfg"))) << c.what;
        EXPECT_EQ(ReadBytes(folder / "Config.cfg"), kNew) << c.what;
        EXPECT_EQ(ReadBytes(folder / "elsewhere/passwd"), kOld) << c.what;
        // Holds in all three cases, but matters for the dangling link: a write that followed it
        // would create this file.
        EXPECT_EQ(fs::exists(folder / "elsewhere/missing"), false) << c.what;
        EXPECT_TRUE(fs::is_symlink(folder / "second-link")) << c.what;
    }
}

TEST(WriteFileAtomically, NewFilesGetTheirModeLessTheUmaskAndTheTemporaryFileIsPrivate) {
    TempFolder folder;
    // A fixed mask makes the modes below independent of who runs the test: 0666 less 027 is 0640,
    // while 0600 has no bit that 027 clears.
    const mode_t saved = ::umask(027);
    ASSERT_EQ(WriteFileAtomically(folder / "Config.cfg", kNew), std::nullopt);
    ASSERT_EQ(WriteFileAtomically(folder / "store.txt", kNew, SystemFileCalls(), 0600), std::nullopt);
    ::umask(saved);
    EXPECT_EQ(fs::status(folder / "Config.cfg").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(folder / "store.txt").permissions(), fs::perms(0600));

    // What the temporary file looked like when it was created.
    static mode_t createdWith = 0;
    // Both are static because the lambda below captures nothing and could not reach ordinary
    // locals.
    static int createdFlags = 0;
    const FileCalls spying{[](const char* path, int flags, mode_t mode) {
                               createdWith = mode;
                               createdFlags = flags;
                               return ::open(path, flags, mode);
                           },
                           &::write, &::fsync, &::close, &::rename};
    ASSERT_EQ(WriteFileAtomically(folder / "Config.cfg", kOld, spying), std::nullopt);
    // Config.cfg has mode 0640 by now, yet its replacement must start at 0600; a wider mode may
    // only come after creation.
    EXPECT_EQ(createdWith, 0600u);
    const int wanted = O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    // The mask lets the access mode and further flags pass and insists on these four alone. O_EXCL
    // makes the open fail on a name that exists already, instead of reusing that file.
    EXPECT_EQ(createdFlags & wanted, wanted);
}

TEST(CopyFileAtomically, CopiesAWholeLargeFileButNoLink) {
    TempFolder folder;
    // The 17 extra bytes make sure that no copy buffer of a larger power of two ends evenly with
    // the file, so the last, partly filled block is tested too.
    const std::string large(5 * 1024 * 1024 + 17, 'L');
    WriteBytes(folder / "big", large);
    ASSERT_EQ(CopyFileAtomically(folder / "big", folder / "big.damaged"), std::nullopt);
    EXPECT_EQ(ReadBytes(folder / "big.damaged"), large);
    EXPECT_EQ(fs::status(folder / "big.damaged").permissions(), fs::perms(0600));

    fs::create_symlink("big", folder / "link");
    // A returned value is an error here. The link leads to a readable file, so the refusal is
    // about the link itself.
    EXPECT_TRUE(CopyFileAtomically(folder / "link", folder / "link.damaged"));
    EXPECT_FALSE(fs::exists(folder / "link.damaged"));
}

TEST(RemoveStaleTemporaryFiles, RemovesOnlyOurTemporaryFilesOfGoneWriters) {
    // A pid that is certainly gone: a child that has been waited for.
    const pid_t child = ::fork();
    // _exit skips the exit handlers and the flushing of buffers the child inherited from the test
    // program, which could otherwise print output twice.
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string gone = std::to_string(child);
    const std::string self = std::to_string(::getpid());

    struct Case {
        std::string name;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"Config.cfg." + gone + "-1a2b3c-0.tmp", true},
        {"Config.cfg." + gone + "-ff-12.tmp", true},
        {"Config.cfg." + self + "-1a2b3c-0.tmp", false},  // a save of this process under way
        {"Config.cfg", false},
        {"Other.cfg." + gone + "-1a2b3c-0.tmp", false},  // another file's
        {"Config.cfg." + gone + "-xyz-0.tmp", false},    // not our spelling
        {"Config.cfg." + gone + ".tmp", false},
        {"Config.cfg.1-2-3.tmp.keep", false},
    };
    TempFolder folder;
    for (const Case& c : cases) WriteBytes(folder / c.name, "x");
    // A folder and a link of the same spelling are not files of ours.
    fs::create_directory(folder / ("Config.cfg." + gone + "-aa-1.tmp"));
    // The destination exists as a regular file, so a check that followed the link would take it
    // for a leftover and remove it.
    fs::create_symlink("Config.cfg", folder / ("Config.cfg." + gone + "-bb-1.tmp"));

    // Only the first two cases count; the folder and the link carry the ended pid as well but must
    // not add to the number.
    EXPECT_EQ(RemoveStaleTemporaryFiles(folder / "Config.cfg"), 2);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(folder / ("Config.cfg." + gone + "-aa-1.tmp")));
    EXPECT_TRUE(fs::is_symlink(folder / ("Config.cfg." + gone + "-bb-1.tmp")));
}

TEST(WriterIsGone, APidGivenAgainAfterTheFileWasWrittenCountsAsGone) {
    const std::time_t now = std::time(nullptr);
    // A file an hour old will usually predate this process, so comparing start times alone would
    // call its writer gone; the process's own pid has to win.
    EXPECT_FALSE(WriterIsGone(::getpid(), now - 3600));  // never this process
    // pid 1 started at boot: a file of an hour ago is its own or a former pid 1's, one from
    // before the boot cannot be.
    EXPECT_FALSE(WriterIsGone(1, now));
    // 1000 seconds is about 17 minutes into 1970, earlier than any boot, so the running pid 1
    // cannot have written the file.
    EXPECT_TRUE(WriterIsGone(1, 1000));
}

TEST(WriteFileAtomically, LeftoverTemporaryFileIsNeverTakenForTheRealOne) {
    TempFolder folder;
    WriteBytes(folder / "Config.cfg", kOld);
    WriteBytes(folder / "Config.cfg.1234-abc-0.tmp", "half a file from a crash");
    ASSERT_EQ(WriteFileAtomically(folder / "Config.cfg", kNew), std::nullopt);
    EXPECT_EQ(ReadBytes(folder / "Config.cfg"), kNew);
    // A save neither uses nor deletes a leftover; removing those is the work of
    // RemoveStaleTemporaryFiles.
    EXPECT_EQ(ReadBytes(folder / "Config.cfg.1234-abc-0.tmp"), "half a file from a crash");
}

TEST(WriteFileAtomically, ParentThatIsAFileIsAnError) {
    TempFolder folder;
    WriteBytes(folder / "plain", kOld);
    const auto error = WriteFileAtomically(folder / "plain/Config.cfg", kNew);
    ASSERT_TRUE(error);
    // The message has to name the path, so that the user can tell which one failed.
    EXPECT_NE(error->message.find("plain"), std::string::npos);
    EXPECT_EQ(ReadBytes(folder / "plain"), kOld);
}

TEST(WriteFileAtomically, ReadOnlyFolderIsAnErrorAndKeepsTheFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root; the injected failures cover this";
    TempFolder folder;
    WriteBytes(folder / "Config.cfg", kOld);
    // Without write permission no entry can be created or renamed in the folder, though the file
    // stays readable. The destructor of TempFolder gives the owner all rights back before it
    // removes the folder.
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto error = WriteFileAtomically(folder / "Config.cfg", kNew);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, std::errc::permission_denied);
    EXPECT_EQ(ReadBytes(folder / "Config.cfg"), kOld);
}

// System calls that fail at one chosen step, the way a full disk or a lost folder would.
enum class Step { None, Open, OpenCollides, WriteHalfThenFull, WriteNothing, Fsync, Close, Rename };
// A global, since the lambdas in FailingCalls capture nothing and share one static table; a test
// sets it just before the call and resets it right after.
Step gFailAt = Step::None;
int gCollisions = 0;

const FileCalls& FailingCalls() {
    static const FileCalls calls{
        [](const char* path, int flags, mode_t mode) -> int {
            if (gFailAt == Step::Open) return errno = EACCES, -1;
            // The counter moves only in this step: it fails at 0, 1 and 2, and the fourth open
            // goes through to the real call.
            if (gFailAt == Step::OpenCollides && gCollisions++ < 3) return errno = EEXIST, -1;
            return ::open(path, flags, mode);
        },
        [](int fd, const void* data, size_t size) -> ssize_t {
            // Zero is not an error and sets no errno, so a caller that simply retries would loop
            // forever; the table below expects it to be reported as a full disk.
            if (gFailAt == Step::WriteNothing) return 0;
            if (gFailAt == Step::WriteHalfThenFull) {
                // A position past 0 means that an earlier call has already stored its half. A
                // first call with all 100000 bytes writes 50000, and the next one fails with
                // ENOSPC.
                if (::lseek(fd, 0, SEEK_CUR) > 0) return errno = ENOSPC, -1;
                return ::write(fd, data, size / 2);
            }
            return ::write(fd, data, size);
        },
        [](int fd) -> int { return gFailAt == Step::Fsync ? (errno = EIO, -1) : ::fsync(fd); },
        [](int fd) -> int {
            // The descriptor is really closed before the failure is reported, so the test does not
            // leak it.
            const int result = ::close(fd);
            return gFailAt == Step::Close ? (errno = EIO, -1) : result;
        },
        [](const char* from, const char* to) -> int {
            // The real rename is skipped, so the old file and the temporary one both exist and the
            // caller has to remove the latter.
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
        // Reset before the checks, because a failing ASSERT_TRUE leaves the test at once and would
        // carry the step into later tests.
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
    // The count outlives a call, so it has to start at 0 for the three collisions to happen.
    gCollisions = 0;
    const auto error = WriteFileAtomically(folder / "Config.cfg", kNew, FailingCalls());
    gFailAt = Step::None;
    ASSERT_EQ(error, std::nullopt);
    EXPECT_EQ(ReadBytes(folder / "Config.cfg"), kNew);
}

}  // namespace
}  // namespace korvel::sys
