// The desktop's cache tools, faked on PATH by a script that notes what it was asked and, until the
// test lets it go, blocks: a caller that waited for it would never get past its call.

#include "filetypes/desktop_caches.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace korvel::filetypes {
namespace {

namespace fs = std::filesystem;
using korvel::test::ReadBytes;
using korvel::test::WriteBytes;

class DesktopCachesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path bin = folder_ / "bin";
        fs::create_directories(bin);
        // Gives up after ten seconds, so a fault makes the test fail rather than hang.
        const std::string script = "#!/bin/sh\nfor i in $(seq 500); do [ -e '" + (folder_ / "go").string() +
                                   "' ] && break; sleep 0.02; done\necho \"${0##*/} $1\" >> '" +
                                   log().string() + "'\n";
        for (const char* tool : {"update-desktop-database", "update-mime-database"}) {
            WriteBytes(bin / tool, script);
            fs::permissions(bin / tool, fs::perms::owner_all);
        }
        if (const char* path = std::getenv("PATH")) savedPath_ = path;
        ::setenv("PATH", (bin.string() + ":" + savedPath_).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", savedPath_.c_str(), 1); }

    fs::path log() const { return folder_ / "log"; }
    std::string ran() const { return fs::exists(log()) ? ReadBytes(log()) : ""; }
    void letGo() const { WriteBytes(folder_ / "go", ""); }

    test::TempFolder folder_;
    std::string savedPath_;
};

// On the worker: nothing runs before the start; then neither the start nor a new request waits
// for a tool; a request already waiting is not run twice; the end waits for what was asked.
TEST_F(DesktopCachesTest, OnTheWorkerTheCallerNeverWaitsAndTheEndFinishesEverything) {
    {
        DesktopCaches caches(DesktopCaches::Run::OnWorker);
        caches.refresh("update-mime-database", "/data/mime");
        caches.refresh("update-desktop-database", "/data/applications");
        caches.refresh("update-mime-database", "/data/mime");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(ran(), "") << "before the start";
        caches.start();
        caches.refresh("update-desktop-database", "/other/applications");
        EXPECT_EQ(ran(), "") << "the tools are still waiting";
        letGo();
        caches.wait();
        EXPECT_EQ(ran(), "update-mime-database /data/mime\nupdate-desktop-database /data/applications\n"
                         "update-desktop-database /other/applications\n");
        caches.refresh("update-mime-database", "/last/mime");
    }
    EXPECT_EQ(ran(), "update-mime-database /data/mime\nupdate-desktop-database /data/applications\n"
                     "update-desktop-database /other/applications\nupdate-mime-database /last/mime\n");
}

// At once, a refresh has run when the call returns; on a worker never started (a process that
// ended before its window showed), at the end; a tool that is not installed is no error.
TEST_F(DesktopCachesTest, AtOnceOrNeverStartedTheRefreshesStillRun) {
    letGo();
    DesktopCaches atOnce;
    atOnce.refresh("update-desktop-database", "/a");
    EXPECT_EQ(ran(), "update-desktop-database /a\n");
    {
        DesktopCaches never(DesktopCaches::Run::OnWorker);
        never.refresh("update-mime-database", "/b");
        never.refresh("no-such-cache-tool", "/c");
    }
    EXPECT_EQ(ran(), "update-desktop-database /a\nupdate-mime-database /b\n");
}

}  // namespace
}  // namespace korvel::filetypes
