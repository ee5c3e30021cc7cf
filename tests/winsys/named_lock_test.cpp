// The named mutex as a lock file (the cross-process side is in cross_process_test.cpp).

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/winsys/winsys.h"
#include "tests/winsys/test_support.h"

using namespace korvel::winsys;
using winsys_test::TempFolder;

namespace {

// Checks that a named lock excludes by name within a folder and belongs to the object that took
// it, even between objects of one process. The other tests look at what names turn into on disk,
// and at a folder path that cannot hold lock files. Failure shows as a false result.
TEST(NamedLock, ExcludesOtherHoldersUntilUnlockedOrGone) {
    TempFolder folder;
    NamedLock a(folder.path(), "LindqvarKorvel");
    auto b = std::make_unique<NamedLock>(folder.path(), "LindqvarKorvel");
    NamedLock other(folder.path(), "SomethingElse");

    EXPECT_TRUE(b->tryLock());
    EXPECT_TRUE(b->tryLock());  // already held by this object
    EXPECT_FALSE(a.tryLock());
    EXPECT_TRUE(other.tryLock());
    // One unlock undoes both successful tryLock calls, so holding is a state and not a count.
    b->unlock();
    EXPECT_TRUE(a.tryLock());
    a.unlock();
    EXPECT_TRUE(b->lock());
    b.reset();  // the end of the object releases it
    EXPECT_TRUE(a.lock());
}

TEST(NamedLock, AnyNameStaysInsideTheFolder) {
    TempFolder parent;
    std::string folder = parent.path() + "/rt";
    const std::string names[] = {"../escape", "a/b", "/abs", "..", "", "über name"};
    // Keeping the locks in the vector holds them all at once, so two names mapped to one file
    // would make the later tryLock fail.
    std::vector<std::unique_ptr<NamedLock>> locks;
    for (const auto& name : names) {
        locks.push_back(std::make_unique<NamedLock>(folder, name));
        EXPECT_TRUE(locks.back()->tryLock()) << name;  // all different files
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(parent.path()))
        files += entry.path().filename() == "rt" ? 0 : 1;
    EXPECT_EQ(files, 0);
    // Six names must leave six entries here, which also catches a file that landed somewhere
    // outside the parent folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}),
              std::ptrdiff_t(std::size(names)));
}

TEST(NamedLock, AnUnusableFolderFailsToLock) {
    TempFolder parent;
    std::string file = parent.path() + "/file";
    FILE* f = fopen(file.c_str(), "w");
    fclose(f);
    NamedLock lock(file, "x");
    EXPECT_FALSE(lock.tryLock());
    // With no lock file to open, lock() has to report failure and not wait.
    EXPECT_FALSE(lock.lock());
}

}  // namespace
