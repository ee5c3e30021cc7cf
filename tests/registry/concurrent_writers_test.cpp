/*
 * Runs real processes against one registry folder to check that concurrent writes lose nothing and
 * that batches save as a unit. The first test forks two writers, starts them through a pipe and
 * counts their keys from the parent until both have ended, then reads every value back. The batch
 * tests compare the stored file's bytes before, during and after a batch. Each forked child opens
 * its own store on the shared folder and reports only through its exit code, since its memory is
 * not the parent's.
 */
#include "platform/registry/registry_store.h"
#include "registry_test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>

namespace korvel::registry::testing {
namespace {

constexpr int kWriters = 2;
constexpr int kKeysEach = 60;

// One writer process: distinct keys of its own, plus distinct values in one key both share.
int writeMany(const std::filesystem::path& folder, int writer) {
    // Opened in the child, after the fork, so the two writers share nothing but the folder.
    RegistryStore store(folder);
    const std::string mine = "Software\\Race\\Writer" + std::to_string(writer);
    for (int i = 0; i < kKeysEach; ++i) {
        // Writer 1 at i = 7 stores "1-7" in its own Writer1\Key7 and again as Value1-7 in the
        // shared key. The codes 20 and 21 tell which of the two puts failed.
        const std::string item = std::to_string(writer) + "-" + std::to_string(i);
        if (put(store, kCurrentUser, mine + "\\Key" + std::to_string(i), "", item) != Status::Success)
            return 20;
        if (put(store, kCurrentUser, "Software\\Race", "Value" + item, item) != Status::Success)
            return 21;
    }
    return 0;
}

class ConcurrentWriters : public RegistryTest {
protected:
    // Counts by asking for index 0, 1, 2 and so on until the store has no more. A key that cannot
    // be opened counts as 0, which covers the time before a writer's first put.
    std::size_t subkeyCount(RegistryStore& store, const std::string& path) {
        Key key{};
        if (store.openKey(kCurrentUser, path, Access::Read, key) != Status::Success) return 0;
        std::size_t count = 0;
        std::string name;
        while (store.enumKey(key, count, name) == Status::Success) ++count;
        (void)store.closeKey(key);
        return count;
    }
};

TEST_F(ConcurrentWriters, TwoProcessesWritingDistinctKeysLoseNothing) {
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::array<pid_t, kWriters> writers{};
    for (int w = 0; w < kWriters; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            ::close(go[1]);
            // The read blocks until the parent sends a byte. End of file, as when the parent dies
            // first, gives exit code 30.
            char start = 0;
            if (::read(go[0], &start, 1) != 1) ::_exit(30);  // both start together
            ::_exit(writeMany(folder_, w));
        }
    }
    ::close(go[0]);
    // One byte for each child, so the literal must grow with kWriters.
    ASSERT_EQ(::write(go[1], "GG", kWriters), kWriters);
    ::close(go[1]);

    // Meanwhile this process reads without a lock: writers only add keys, so a count that goes
    // down would mean it saw a half-written file.
    RegistryStore reader(folder_);
    std::array<std::size_t, kWriters> seen{};
    int running = kWriters;
    // -1 marks a writer not yet reaped, so every entry must start with it: one left at 0 would
    // never be waited for and the loop would not end.
    std::array<int, kWriters> exitCodes{-1, -1};
    while (running > 0) {
        for (int w = 0; w < kWriters; ++w) {
            const std::size_t now = subkeyCount(reader, "Software\\Race\\Writer" + std::to_string(w));
            EXPECT_GE(now, seen[w]) << "writer " << w;
            seen[w] = std::max(seen[w], now);
            int status = 0;
            if (exitCodes[w] == -1 && ::waitpid(writers[w], &status, WNOHANG) == writers[w]) {
                // A writer killed by a signal gets 128 plus its number, 137 for signal 9, so it
                // cannot pass for a clean exit.
                exitCodes[w] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                --running;
            }
        }
    }
    for (int w = 0; w < kWriters; ++w) EXPECT_EQ(exitCodes[w], 0) << "writer " << w;

    RegistryStore after(folder_);
    for (int w = 0; w < kWriters; ++w) {
        EXPECT_EQ(subkeyCount(after, "Software\\Race\\Writer" + std::to_string(w)), std::size_t(kKeysEach));
        for (int i = 0; i < kKeysEach; ++i) {
            const std::string item = std::to_string(w) + "-" + std::to_string(i);
            EXPECT_EQ(get(after, kCurrentUser, "Software\\Race\\Writer" + std::to_string(w) + "\\Key" + std::to_string(i), ""),
                      item);
            EXPECT_EQ(get(after, kCurrentUser, "Software\\Race", "Value" + item), item);
        }
    }
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
}

// A batch's changes are this store's at once and the file's when the outermost batch ends, in
// one write; another process writing meanwhile waits for it, and nothing is lost.
TEST_F(ConcurrentWriters, ABatchIsSavedOnceAndAnotherWriterWaitsForIt) {
    RegistryStore writer(folder_);
    RegistryStore reader(folder_);
    ASSERT_EQ(put(writer, kCurrentUser, "Before", "", "0"), Status::Success);
    const std::string saved = readBytes(userFile());
    pid_t other = -1;
    {
        RegistryStore::Batch batch(writer);
        {
            // Ends with its own scope while the outer batch is still open, so its end must not
            // write the file.
            RegistryStore::Batch inner(writer);
            ASSERT_EQ(put(writer, kCurrentUser, "Batch\\One", "", "1"), Status::Success);
        }
        ASSERT_EQ(put(writer, kCurrentUser, "Batch\\Two", "", "2"), Status::Success);
        ASSERT_EQ(put(writer, kClassesRoot, ".mkv", "", "Korvel.mkv"), Status::Success);
        EXPECT_EQ(get(writer, kCurrentUser, "Batch\\One", ""), "1");
        EXPECT_EQ(get(reader, kCurrentUser, "Batch\\One", ""), "<status 2>") << "not saved before the end";
        EXPECT_EQ(readBytes(userFile()), saved);
        EXPECT_FALSE(std::filesystem::exists(classesFile()));

        // Forked while the batch is open. The child leaves by _exit, so no destructor ends its
        // inherited copy of the batch.
        other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            RegistryStore store(folder_);
            ::_exit(put(store, kCurrentUser, "Other", "", "3") == Status::Success ? 0 : 20);
        }
        ::usleep(300 * 1000);
        EXPECT_EQ(get(reader, kCurrentUser, "Other", ""), "<status 2>") << "the other writer waits";
    }
    // Waited for only after the batch's scope has closed: inside it, parent and child would wait
    // for each other.
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    for (const auto& [path, data] : {std::pair{"Before", "0"}, {"Batch\\One", "1"}, {"Batch\\Two", "2"}, {"Other", "3"}})
        EXPECT_EQ(get(reader, kCurrentUser, path, ""), data) << path;
    EXPECT_EQ(get(reader, kClassesRoot, ".mkv", ""), "Korvel.mkv");
    EXPECT_TRUE(strayFiles().empty());
}

// A root the batch only read keeps its file as another writer left it, in whatever form.
TEST_F(ConcurrentWriters, ABatchSavesOnlyTheRootsItChanged) {
    const std::string byHand = "[A]\n\"b\" = sz \"2\"\n";
    writeBytes(userFile(), byHand);
    RegistryStore store(folder_);
    {
        RegistryStore::Batch batch(store);
        EXPECT_EQ(get(store, kCurrentUser, "A", "b"), "2");
        ASSERT_EQ(put(store, kClassesRoot, ".mkv", "", "Korvel.mkv"), Status::Success);
        // Ended by hand to check the status of the save, which a destructor could not return.
        EXPECT_EQ(batch.end(), Status::Success);
    }
    EXPECT_EQ(readBytes(userFile()), byHand);
    EXPECT_EQ(get(store, kClassesRoot, ".mkv", ""), "Korvel.mkv");
}

}  // namespace
}  // namespace korvel::registry::testing
