#include "platform/registry/registry_store.h"
#include "platform/registry/store_files.h"
#include "platform/registry/text_format.h"
#include "registry_test_support.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace korvel::registry::testing {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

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
};

std::string junk(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 23);
    }
    return bytes;
}

std::string deepKeyLine() {
    std::string line = "[";
    for (int i = 0; i < 100000; ++i) line += "d\\";
    return line + "d]\n";
}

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
    {"no line break at the end", "[A]\n\"v\" = sz \"last\"", {{"A", "v", "last"}}, {}},
    {"values before any key and after a bad key line",
     "\"orphan\" = sz \"x\"\n[Bad%zz]\n\"lost\" = sz \"y\"\n[Good]\n\"v\" = sz \"z\"\n",
     {{"Good", "v", "z"}},
     {{"", "orphan", ""}, {"Good", "lost", ""}}},
    {"bad escapes, unknown types, trailing text",
     "[A]\n\"a\" = sz \"\\q\"\n\"b\" = dword \"1\"\n\"c\" = sz \"ok\" more\n\"d\" = sz \"\\x4\"\n\"e\" = sz \"fine\"\n",
     {{"A", "e", "fine"}},
     {{"A", "a", ""}, {"A", "b", ""}, {"A", "c", ""}, {"A", "d", ""}}},
    {"CRLF line ends and indentation", "[A]\r\n   \"v\" = sz \"crlf\"\r\n", {{"A", "v", "crlf"}}, {}},
    {"NUL bytes between lines", "[A]\n\0\0\0\n\"v\" = sz \"after\"\n"s, {{"A", "v", "after"}}, {}},
    {"enormous", "[A]\n\"v\" = sz \"first\"\n" + std::string(kMaxFileBytes + 1024, 'x') + "\n[B]\n",
     {{"A", "v", "first"}},
     {{"B", "", ""}}},
    {"a key line too deep to keep", deepKeyLine() + "\"v\" = sz \"deep\"\n[A]\n\"v\" = sz \"after\"\n",
     {{"A", "v", "after"}},
     {}},
    {"same key twice, in different case", "[A]\n\"v\" = sz \"1\"\n[a]\n\"v\" = sz \"2\"\n", {{"A", "v", "2"}}, {}},
};

class DamagedStoreFile : public RegistryTest {
protected:
    void expectReadable(RegistryStore& store, const DamagedFile& damaged, const char* when) {
        for (const auto& [key, name, data] : damaged.kept)
            EXPECT_EQ(get(store, kCurrentUser, key, name), data) << damaged.label << ", " << when;
        for (const auto& [key, name, data] : damaged.dropped)
            EXPECT_EQ(get(store, kCurrentUser, key, name), "<status 2>") << damaged.label << ", " << when;
    }
};

TEST_F(DamagedStoreFile, KeepsWhatItCanReadAndTheNextWriteHealsTheFile) {
    for (const DamagedFile& damaged : kDamaged) {
        fs::remove_all(folder_);
        writeBytes(userFile(), damaged.contents);
        RegistryStore store(folder_);
        expectReadable(store, damaged, "before writing");

        ASSERT_EQ(put(store, kCurrentUser, "Healed", "v", "yes"), Status::Success) << damaged.label;
        expectReadable(store, damaged, "after writing");
        EXPECT_EQ(get(store, kCurrentUser, "Healed", "v"), "yes") << damaged.label;

        // The rewritten file is in the store's own form: reading and writing it again changes nothing.
        const std::string healed = readBytes(userFile());
        EXPECT_EQ(formatRegistryText(parseRegistryText(healed), "HKEY_CURRENT_USER"), healed) << damaged.label;
        EXPECT_LT(healed.size(), 4096u) << damaged.label;
    }
}

TEST_F(DamagedStoreFile, AFifoInPlaceOfTheFileNeitherHangsNorSticks) {
    fs::create_directories(folder_);
    ASSERT_EQ(::mkfifo(userFile().c_str(), 0600), 0);
    RegistryStore store(folder_);
    EXPECT_EQ(get(store, kCurrentUser, "A", "v"), "<status 2>");
    ASSERT_EQ(put(store, kCurrentUser, "A", "v", "regular"), Status::Success);
    EXPECT_TRUE(fs::is_regular_file(userFile()));
    EXPECT_EQ(get(store, kCurrentUser, "A", "v"), "regular");
}

class FailedWrite : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        RegistryStore store(folder_);
        ASSERT_EQ(put(store, kCurrentUser, "Software\\Korvel", "v", "old"), Status::Success);
        before_ = readBytes(userFile());
    }
    void expectOldFileIntact() {
        EXPECT_EQ(readBytes(userFile()), before_);
        EXPECT_EQ(strayFiles(), std::vector<std::string>{});
    }
    std::string before_;
};

TEST_F(FailedWrite, ReadOnlyFolderRefusesWritesButStillReads) {
    // Root ignores permissions, so the writer runs as an unprivileged user in a child process.
    fs::permissions(root_, fs::perms(0755));
    fs::permissions(userFile(), fs::perms(0644));
    fs::permissions(folder_ / ".lock", fs::perms(0644));
    fs::permissions(folder_, fs::perms(0555));
    const int result = runInChild([&] {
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
        const rlimit limit{16 * 1024, 16 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        RegistryStore store(folder_);
        const Status status = put(store, kCurrentUser, "Software\\Korvel", "v", std::string(64 * 1024, 'x'));
        if (status != Status::CantWrite) return 11;
        return get(store, kCurrentUser, "Software\\Korvel", "v") == "old" ? 0 : 12;
    });
    EXPECT_EQ(result, 0);
    expectOldFileIntact();
}

TEST_F(FailedWrite, AFileTooLargeToReadBackIsNeverWritten) {
    RegistryStore store(folder_);
    EXPECT_EQ(put(store, kCurrentUser, "Software\\Korvel", "huge", std::string(kMaxFileBytes, 'x')),
              Status::CantWrite);
    expectOldFileIntact();
}

TEST_F(FailedWrite, FolderThatCannotBeCreatedReportsAnError) {
    writeBytes(root_ / "plain-file", "not a folder");
    RegistryStore store(root_ / "plain-file" / "registry");
    EXPECT_EQ(put(store, kCurrentUser, "Software\\Korvel", "v", "new"), Status::CantWrite);
    EXPECT_EQ(get(store, kCurrentUser, "Software\\Korvel", "v"), "<status 2>");
}

}  // namespace
}  // namespace korvel::registry::testing
