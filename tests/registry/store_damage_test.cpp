/*
 * Confronts the store with damaged, foreign and unwritable files and checks that it neither loses
 * what was there nor reports success wrongly. The kDamaged table drives the main test: read, write
 * one value, read again. A file understood in full may be rewritten; otherwise it stays byte for
 * byte, a copy is made, the caller gets RegistryCorrupt and the change lives only in that store's
 * memory. The FailedWrite tests cover writes stopped by permissions or size, after which the old
 * file must remain without stray temporary files. Changed user rights and limits are confined to a
 * forked child.
 */
#include "platform/registry/registry_store.h"
#include "platform/registry/store_files.h"
#include "platform/registry/text_format.h"
#include "registry_test_support.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace korvel::registry::testing {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// A value under the current user's root. An empty key means the root itself and an empty name the
// default value; for dropped entries the data is not compared.
struct Entry {
    const char* key;
    const char* name;
    const char* data;
};

struct DamagedFile {
    const char* label;
    std::string contents;
    std::vector<Entry> kept;      // readable before and after the next write
    std::vector<Entry> dropped;  // (key, name) that must not appear
    bool readWhole = false;       // every line understood: the next write may replace the file
};

// Pseudo-random bytes from a fixed start, the same in each run, so that a failure can be repeated.
std::string junk(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        // Relies on unsigned arithmetic wrapping modulo 2^32, which the language defines.
        state = state * 1103515245u + 12345u;
        // The cast keeps bits 23 to 30. The first state is 3554416254, which shifts down to 423
        // and is stored as 423 - 256 = 167, or 0xa7.
        c = static_cast<char>(state >> 23);
    }
    return bytes;
}

std::string deepKeyLine() {
    std::string line = "[";
    // Makes 100001 components in a single line of 200004 bytes.
    for (int i = 0; i < 100000; ++i) line += "d\\";
    return line + "d]\n";
}

// A line no reader understands pushed past the read limit by comment lines.
std::string paddedPastTheLimit() {
    // The comment line alone is longer than kMaxFileBytes, so [B] lies beyond the part that is
    // read. All that comes before it is well formed, so the store must also notice that it has not
    // seen the whole file.
    return "[A]\n\"v\" = sz \"first\"\n;" + std::string(kMaxFileBytes, ' ') + "\n[B]\n\"w\" = sz \"late\"\n";
}

// A key line that cannot be read takes the values below it along, up to the next good key line;
// they must not land in the key before it. That is why "b" may not appear under A. Where a key
// comes twice, both parts are one key and the later value wins. Rows that end in true have no line
// the reader fails to understand.
const std::vector<DamagedFile> kDamaged = {
    {"binary junk", junk(256 * 1024), {}, {}},
    {"cut off inside a value",
     "[A]\n@ = sz \"kept\"\n\"v\" = sz \"cut of",
     {{"A", "", "kept"}},
     {{"A", "v", ""}}},
    {"cut off inside a key line",
     "[A]\n@ = sz \"kept\"\n[B\\C",
     {{"A", "", "kept"}},
     {{"B", "", ""}}},
    {"no line break at the end", "[A]\n\"v\" = sz \"last\"", {{"A", "v", "last"}}, {}, true},
    {"values before any key and after a bad key line",
     "\"orphan\" = sz \"x\"\n[Bad%zz]\n\"lost\" = sz \"y\"\n[Good]\n\"v\" = sz \"z\"\n",
     {{"Good", "v", "z"}},
     {{"", "orphan", ""}, {"Good", "lost", ""}}},
    {"a key line whose first byte is damaged",
     "[A]\n\"a\" = sz \"1\"\n\x01" "B]\n\"b\" = sz \"2\"\n[C]\n\"c\" = sz \"3\"\n",
     {{"A", "a", "1"}, {"C", "c", "3"}},
     {{"A", "b", ""}}},
    {"bad escapes, unknown types, trailing text",
     "[A]\n\"a\" = sz \"\\q\"\n\"b\" = dword \"1\"\n\"c\" = sz \"ok\" more\n\"d\" = sz \"\\x4\"\n\"e\" = sz \"fine\"\n",
     {{"A", "e", "fine"}},
     {{"A", "a", ""}, {"A", "b", ""}, {"A", "c", ""}, {"A", "d", ""}}},
    {"CRLF line ends, indentation and comments", "; hand-edited\r\n[A]\r\n   \"v\" = sz \"crlf\"\r\n",
     {{"A", "v", "crlf"}}, {}, true},
    {"NUL bytes between lines", "[A]\n\0\0\0\n\"v\" = sz \"after\"\n"s, {{"A", "v", "after"}}, {}},
    {"enormous", "[A]\n\"v\" = sz \"first\"\n" + std::string(kMaxFileBytes + 1024, 'x') + "\n[B]\n",
     {{"A", "v", "first"}},
     {{"B", "", ""}}},
    {"padded past the read limit", paddedPastTheLimit(), {{"A", "v", "first"}}, {{"B", "w", ""}}},
    {"a key line too deep to keep", deepKeyLine() + "\"v\" = sz \"deep\"\n[A]\n\"v\" = sz \"after\"\n",
     {{"A", "v", "after"}},
     {}},
    {"same key twice, in different case", "[A]\n\"v\" = sz \"1\"\n[a]\n\"v\" = sz \"2\"\n", {{"A", "v", "2"}}, {},
     true},
};

class DamagedStoreFile : public RegistryTest {
protected:
    // Runs before and after the write, so it also shows that a refused write costs nothing already
    // read. A dropped entry gives "<status 2>" whether its key or only its value is missing.
    void expectReadable(RegistryStore& store, const DamagedFile& damaged, const char* when) {
        for (const auto& [key, name, data] : damaged.kept)
            EXPECT_EQ(get(store, kCurrentUser, key, name), data) << damaged.label << ", " << when;
        for (const auto& [key, name, data] : damaged.dropped)
            EXPECT_EQ(get(store, kCurrentUser, key, name), "<status 2>") << damaged.label << ", " << when;
    }
};

TEST_F(DamagedStoreFile, KeepsWhatItCanReadAndNeverWritesBackLess) {
    for (const DamagedFile& damaged : kDamaged) {
        // Starts each row in an empty folder; a copy or a healed value from the row before would
        // spoil the checks.
        fs::remove_all(folder_);
        writeBytes(userFile(), damaged.contents);
        const fs::path copy = folder_ / "HKEY_CURRENT_USER.txt.damaged";
        RegistryStore store(folder_);
        expectReadable(store, damaged, "before writing");

        // The status is checked further down because the expected one depends on readWhole. The
        // empty path is the root, so the value is set without creating a key.
        const Status written = put(store, kCurrentUser, "", "healed", "yes");
        expectReadable(store, damaged, "after writing");
        EXPECT_EQ(get(store, kCurrentUser, "", "healed"), "yes") << damaged.label;
        if (damaged.readWhole) {
            // The rewritten file is in the store's own form: reading and writing it again changes nothing.
            ASSERT_EQ(written, Status::Success) << damaged.label;
            const std::string healed = readBytes(userFile());
            EXPECT_EQ(formatRegistryText(parseRegistryText(healed), "HKEY_CURRENT_USER"), healed) << damaged.label;
            EXPECT_FALSE(fs::exists(copy)) << damaged.label;
            continue;
        }
        // The file stays as it was, a copy of it is kept, and the value lives on in memory only.
        EXPECT_EQ(written, Status::RegistryCorrupt) << damaged.label;
        // Compared inside EXPECT_TRUE, so a failure prints the label and not megabytes of
        // contents.
        EXPECT_TRUE(readBytes(userFile()) == damaged.contents) << damaged.label;
        EXPECT_TRUE(readBytes(copy) == damaged.contents) << damaged.label;
        // Only the owner may read or write the copy.
        EXPECT_EQ(fs::status(copy).permissions(), fs::perms(0600)) << damaged.label;
        // A new key too: refused, yet there for this store.
        Key created{};
        EXPECT_EQ(store.createKey(kCurrentUser, "New\\Key", created), Status::RegistryCorrupt) << damaged.label;
        Key opened{};
        EXPECT_EQ(store.openKey(kCurrentUser, "New\\Key", Access::Read, opened), Status::Success) << damaged.label;
        (void)store.closeKey(opened);
        EXPECT_EQ(get(store, kCurrentUser, "", "healed"), "yes") << damaged.label;
        EXPECT_TRUE(readBytes(userFile()) == damaged.contents) << damaged.label;
        // A new store sees only the file, so the value held in the other store's memory is not
        // there.
        RegistryStore nextRun(folder_);
        EXPECT_EQ(get(nextRun, kCurrentUser, "", "healed"), "<status 2>") << damaged.label;
    }
}

TEST_F(DamagedStoreFile, AFileRepairedMeanwhileIsWrittenAgain) {
    // The literal is split because "\x01B" would be read as one longer hex escape.
    writeBytes(userFile(), "[A]\n\x01" "B]\n\"b\" = sz \"2\"\n");
    RegistryStore store(folder_);
    ASSERT_EQ(put(store, kCurrentUser, "A", "v", "memory"), Status::RegistryCorrupt);
    writeBytes(userFile(), "[B]\n\"b\" = sz \"2\"\n");  // mended by hand
    // The file's bytes have changed, so the store parses them anew before writing. The mended file
    // is understood in full and can be saved again.
    ASSERT_EQ(put(store, kCurrentUser, "C", "v", "disk"), Status::Success);
    EXPECT_EQ(get(store, kCurrentUser, "B", "b"), "2");
    EXPECT_EQ(get(store, kCurrentUser, "C", "v"), "disk");
    EXPECT_EQ(get(store, kCurrentUser, "A", "v"), "<status 2>");  // made to the damaged file only
}

// A batch makes its changes in memory; its end says when one root's file could not take them,
// and still saves the other's.
TEST_F(DamagedStoreFile, ABatchsEndSaysWhatCouldNotBeSaved) {
    const std::string damaged = "[A]\n\x01" "B]\n\"b\" = sz \"2\"\n";
    writeBytes(userFile(), damaged);
    RegistryStore store(folder_);
    RegistryStore::Batch batch(store);
    {
        RegistryStore::Batch inner(store);
        // Success although the file is damaged: within a batch nothing is saved yet, so there is
        // nothing to refuse.
        ASSERT_EQ(put(store, kCurrentUser, "A", "v", "memory"), Status::Success);
        EXPECT_EQ(inner.end(), Status::Success) << "the outer batch saves";
    }
    ASSERT_EQ(put(store, kClassesRoot, ".mkv", "", "Korvel.mkv"), Status::Success);
    // Both roots are saved here. The damaged one sets the status, but must not keep the other from
    // being written.
    EXPECT_EQ(batch.end(), Status::RegistryCorrupt);
    EXPECT_TRUE(readBytes(userFile()) == damaged);
    RegistryStore nextRun(folder_);
    EXPECT_EQ(get(nextRun, kClassesRoot, ".mkv", ""), "Korvel.mkv");
}

TEST_F(DamagedStoreFile, ALinkInPlaceOfTheFileIsReplacedAndWhatItPointsAtIsKept) {
    const std::string precious = "root:x:0:0:root:/root:/bin/sh\n";
    writeBytes(root_ / "passwd", precious);
    fs::create_directories(folder_);
    fs::create_symlink(root_ / "passwd", userFile());
    RegistryStore store(folder_);
    ASSERT_EQ(put(store, kCurrentUser, "Software\\Korvel", "v", "mine"), Status::Success);
    // symlink_status does not follow links. fs::status would report a regular file even if the
    // link were still there.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(userFile())));
    EXPECT_EQ(get(store, kCurrentUser, "Software\\Korvel", "v"), "mine");
    // The link was replaced and not written through, so its target keeps its contents.
    EXPECT_EQ(readBytes(root_ / "passwd"), precious);
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
}

TEST_F(DamagedStoreFile, TemporaryFilesOfKilledWritersGoWhenAStoreOpens) {
    const pid_t child = ::fork();
    // Ends the child at once, without running the exit handlers or flushing the buffers it shares
    // with the test program. Once waited for, its process number belongs to no running process.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string gone = std::to_string(child);
    const std::string self = std::to_string(::getpid());
    // The names carry the writer's process number, which tells leftovers of a dead writer from a
    // file still being written.
    const std::vector<std::string> leftovers = {"HKEY_CURRENT_USER.txt." + gone + "-abc-0.tmp",
                                                "HKEY_CLASSES_ROOT.txt." + gone + "-abc-1.tmp",
                                                "HKEY_CURRENT_USER.txt.damaged." + gone + "-abc-2.tmp"};
    const std::string live = "HKEY_CURRENT_USER.txt." + self + "-abc-0.tmp";
    for (const auto& name : leftovers) writeBytes(folder_ / name, "half");
    writeBytes(folder_ / live, "being written");
    RegistryStore store(folder_);
    // Checked straight after construction: opening the store does the clearing, and the file of
    // the running process stays.
    EXPECT_EQ(strayFiles(), std::vector<std::string>{live});
}

TEST_F(DamagedStoreFile, AFifoInPlaceOfTheFileNeitherHangsNorSticks) {
    fs::create_directories(folder_);
    ASSERT_EQ(::mkfifo(userFile().c_str(), 0600), 0);
    RegistryStore store(folder_);
    // A plain open of a FIFO for reading waits for a writer, so this call would hang if the store
    // did not guard against it. The FIFO counts as holding nothing.
    EXPECT_EQ(get(store, kCurrentUser, "A", "v"), "<status 2>");
    ASSERT_EQ(put(store, kCurrentUser, "A", "v", "regular"), Status::Success);
    EXPECT_TRUE(fs::is_regular_file(userFile()));
    EXPECT_EQ(get(store, kCurrentUser, "A", "v"), "regular");
}

class FailedWrite : public RegistryTest {
protected:
    // The base SetUp comes first because it sets folder_. The store is gone before the test body
    // runs, leaving only its files.
    void SetUp() override {
        RegistryTest::SetUp();
        RegistryStore store(folder_);
        ASSERT_EQ(put(store, kCurrentUser, "Software\\Korvel", "v", "old"), Status::Success);
        before_ = readBytes(userFile());
    }
    void expectOldFileIntact() {
        EXPECT_EQ(readBytes(userFile()), before_);
        // A write that fails must also clean up its temporary file.
        EXPECT_EQ(strayFiles(), std::vector<std::string>{});
    }
    std::string before_;
};

TEST_F(FailedWrite, ReadOnlyFolderRefusesWritesButStillReads) {
    // Root ignores permissions, so the writer runs as an unprivileged user in a child process.
    fs::permissions(root_, fs::perms(0755));
    // The unprivileged user must be able to read the file and the lock, while the folder, set to
    // 0555 below, lets nobody but root create or rename files.
    fs::permissions(userFile(), fs::perms(0644));
    fs::permissions(folder_ / ".lock", fs::perms(0644));
    fs::permissions(folder_, fs::perms(0555));
    // Failed expectations in a child would not reach the parent, so each step has its own exit
    // code: 12, for example, means that changing the existing value was not refused.
    const int result = runInChild([&] {
        // Groups go first and the user last, since after setuid the process may no longer change
        // its groups. Without root the whole step is skipped.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            return 10;
        RegistryStore store(folder_);
        if (get(store, kCurrentUser, "Software\\Korvel", "v") != "old") return 11;
        if (put(store, kCurrentUser, "Software\\Korvel", "v", "new") != Status::AccessDenied) return 12;
        if (put(store, kCurrentUser, "Software\\Other", "v", "new") != Status::AccessDenied) return 13;
        if (put(store, kClassesRoot, ".mkv", "", "Korvel.mkv") != Status::AccessDenied) return 14;
        return 0;
    });
    EXPECT_EQ(result, 0);
    expectOldFileIntact();
}

TEST_F(FailedWrite, AWriteThatFailsHalfwayLeavesTheOldFile) {
    // A file size limit makes the temporary file's write fail part-way, as a full disk would.
    const int result = runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past 16 KiB fails with an error; by default the signal
        // would kill the child. The limit ends with the child.
        const rlimit limit{16 * 1024, 16 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        RegistryStore store(folder_);
        const Status status = put(store, kCurrentUser, "Software\\Korvel", "v", std::string(64 * 1024, 'x'));
        if (status != Status::CantWrite) return 11;
        // Unlike a change refused with RegistryCorrupt, this one is dropped from memory too, so
        // the store goes on answering "old".
        return get(store, kCurrentUser, "Software\\Korvel", "v") == "old" ? 0 : 12;
    });
    EXPECT_EQ(result, 0);
    expectOldFileIntact();
}

TEST_F(FailedWrite, AFileTooLargeToReadBackIsNeverWritten) {
    RegistryStore store(folder_);
    // The data alone fills kMaxFileBytes, so with its key line and quotes the file would exceed
    // what a store reads back.
    EXPECT_EQ(put(store, kCurrentUser, "Software\\Korvel", "huge", std::string(kMaxFileBytes, 'x')),
              Status::CantWrite);
    expectOldFileIntact();
}

TEST_F(FailedWrite, FolderThatCannotBeCreatedReportsAnError) {
    writeBytes(root_ / "plain-file", "not a folder");
    // The parent is a regular file, so the folder cannot be created, even by root.
    RegistryStore store(root_ / "plain-file" / "registry");
    EXPECT_EQ(put(store, kCurrentUser, "Software\\Korvel", "v", "new"), Status::CantWrite);
    // Reading from a folder that does not exist gives NotFound, as an empty store would.
    EXPECT_EQ(get(store, kCurrentUser, "Software\\Korvel", "v"), "<status 2>");
}

}  // namespace
}  // namespace korvel::registry::testing
