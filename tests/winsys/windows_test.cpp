// Windows of one process: handles, the tree, queries, the default procedure and text.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "platform/winsys/winsys.h"
#include "tests/winsys/test_support.h"

using namespace korvel::winsys;
using winsys_test::TempFolder;

namespace {

struct WindowsTest : ::testing::Test {
    TempFolder folder;
    WindowSystem ws{folder.path()};
};

TEST_F(WindowsTest, HandlesArePositiveUniqueAndLiveAcrossSeveralBlocks) {
    std::set<HWND> seen;
    for (int i = 0; i < 9000; ++i) {  // more than two blocks of 4096
        HWND h = ws.createWindow("Many");
        ASSERT_GT(h, 0);
        ASSERT_TRUE(seen.insert(h).second) << "handle " << h << " given twice";
    }
    for (HWND h : {*seen.begin(), *seen.rbegin()}) EXPECT_TRUE(ws.isWindow(h));
}

TEST_F(WindowsTest, TreeKeepsChildrenInCreationOrder) {
    HWND top = ws.createWindow("Top");
    HWND a = ws.createWindow("A", top);
    HWND b = ws.createWindow("B", top);
    HWND a1 = ws.createWindow("A1", a);
    HWND other = ws.createWindow("Other");

    EXPECT_EQ(ws.parent(a), top);
    EXPECT_EQ(ws.parent(a1), a);
    EXPECT_EQ(ws.parent(top), 0);
    EXPECT_EQ(ws.firstChild(top), a);
    EXPECT_EQ(ws.nextSibling(a), b);
    EXPECT_EQ(ws.nextSibling(b), 0);
    EXPECT_EQ(ws.firstChild(a), a1);
    EXPECT_EQ(ws.firstChild(b), 0);
    // 0 stands for the desktop: its children are this process's top-level windows.
    EXPECT_EQ(ws.firstChild(0), top);
    EXPECT_EQ(ws.nextSibling(top), other);
    EXPECT_EQ(ws.nextSibling(other), 0);

    ws.destroyWindow(a);
    EXPECT_EQ(ws.firstChild(top), b);
}

TEST_F(WindowsTest, ParentMustBeALiveWindowOfThisProcess) {
    HWND gone = ws.createWindow("Gone");
    ws.destroyWindow(gone);
    for (HWND parent : {gone, HWND(-5), HWND(123456789)})
        EXPECT_EQ(ws.createWindow("Child", parent), 0) << parent;
}

TEST_F(WindowsTest, FindWindowSeesTopLevelOnlyIgnoresCaseAndTakesTheFirst) {
    HWND tray = ws.createWindow("Shell_TrayWnd");
    ws.createWindow("TrayNotifyWnd", tray);
    HWND second = ws.createWindow("shell_traywnd");

    EXPECT_EQ(ws.findWindow("Shell_TrayWnd"), tray);
    EXPECT_EQ(ws.findWindow("SHELL_TRAYWND"), tray);
    EXPECT_EQ(ws.findWindow("TrayNotifyWnd"), 0);  // a child
    EXPECT_EQ(ws.findWindow("Missing"), 0);
    ws.destroyWindow(tray);
    EXPECT_EQ(ws.findWindow("Shell_TrayWnd"), second);
}

TEST_F(WindowsTest, QueriesOnWhatIsNotAWindowGiveEmptyValues) {
    HWND gone = ws.createWindow("Gone", 0, 7);
    ws.destroyWindow(gone);
    for (HWND h : {HWND(0), HWND(-1), gone, HWND(4096 * 900)}) {
        SCOPED_TRACE(h);
        EXPECT_FALSE(ws.isWindow(h));
        EXPECT_EQ(ws.windowProcessId(h), 0);
        EXPECT_EQ(ws.className(h), "");
        EXPECT_EQ(ws.parent(h), 0);
        EXPECT_EQ(ws.style(h), 0u);
        EXPECT_EQ(ws.windowText(h), "");
        EXPECT_EQ(ws.windowProc(h), nullptr);
        EXPECT_EQ(ws.sendMessage(h, WM_GETTEXTLENGTH, 0, 0), 0);
        EXPECT_EQ(ws.sendSetText(h, "x"), 0);
        EXPECT_FALSE(ws.destroyWindow(h));
    }
}

TEST_F(WindowsTest, ClassStyleAndProcessId) {
    HWND h = ws.createWindow("tooltips_class32", 0, 0x80000003u);
    EXPECT_EQ(ws.className(h), "tooltips_class32");
    EXPECT_EQ(ws.style(h), 0x80000003u);
    ws.setStyle(h, 0x10u);
    EXPECT_EQ(ws.style(h), 0x10u);
    EXPECT_EQ(ws.windowProcessId(h), getpid());
}

TEST_F(WindowsTest, DefaultProcedureKeepsTheText) {
    HWND h = ws.createWindow("Edit");
    EXPECT_EQ(ws.sendMessage(h, WM_SETTEXT, 0, LPARAM("Hello")), 1);
    EXPECT_EQ(ws.windowText(h), "Hello");
    EXPECT_EQ(ws.sendMessage(h, WM_GETTEXTLENGTH, 0, 0), 5);
    EXPECT_EQ(ws.sendMessage(h, WM_SETTEXT, 0, 0), 1);  // no text: empty
    EXPECT_EQ(ws.windowText(h), "");
    EXPECT_EQ(ws.sendMessage(h, WM_USER + 7, 1, 2), 0);
    EXPECT_EQ(ws.sendMessage(h, WM_DESTROY - 1, 0, 0), 0);
}

TEST_F(WindowsTest, GetTextCopiesWhatFitsTheBuffer) {
    HWND h = ws.createWindow("Edit");
    ws.sendSetText(h, "abcdef");
    struct Case {
        WPARAM size;
        LRESULT copied;
        std::string text;
    };
    for (const Case& c : {Case{0, 0, "untouched"}, Case{1, 0, ""}, Case{4, 3, "abc"}, Case{6, 5, "abcde"},
                          Case{7, 6, "abcdef"}, Case{100, 6, "abcdef"}}) {
        SCOPED_TRACE(c.size);
        char buffer[100] = "untouched";
        EXPECT_EQ(ws.sendMessage(h, WM_GETTEXT, c.size, LPARAM(buffer)), c.copied);
        EXPECT_EQ(std::string(buffer), c.text);
    }
    EXPECT_EQ(ws.sendMessage(h, WM_GETTEXT, 10, 0), 0);
}

TEST_F(WindowsTest, TextChangedHandlerRunsOnlyOnChangeAndMayClearTheText) {
    HWND h = ws.createWindow("txtCommand");
    std::vector<std::string> seen;
    // The player's hand-over receiver: act on the text, then clear it; the clearing change
    // comes back with "" and ends there.
    ws.setTextChangedHandler(h, [&](HWND w) {
        seen.push_back(ws.windowText(w));
        if (!ws.windowText(w).empty()) ws.sendSetText(w, "");
    });
    ws.sendSetText(h, "/media/a.mkv");
    ws.sendSetText(h, "");  // unchanged: no call
    ws.sendSetText(h, "/media/b.mkv");
    EXPECT_EQ(seen, (std::vector<std::string>{"/media/a.mkv", "", "/media/b.mkv", ""}));

    ws.setTextChangedHandler(h, [&](HWND w) { seen.push_back(ws.windowText(w)); });
    ws.sendSetText(h, "same");
    seen.clear();
    ws.sendSetText(h, "same");
    EXPECT_TRUE(seen.empty());
}

TEST_F(WindowsTest, DefaultProcedureWorksOnTheSystemThatCalledIt) {
    TempFolder otherFolder;
    WindowSystem other(otherFolder.path());
    WindowSystem::setCurrent(&other);  // deliberately the wrong one
    HWND h = ws.createWindow("Edit");
    EXPECT_EQ(ws.sendSetText(h, "mine"), 1);
    EXPECT_EQ(ws.windowText(h), "mine");
    WindowSystem::setCurrent(nullptr);
}

TEST_F(WindowsTest, CurrentIsSetByHandAndClearedWhenItsSystemEnds) {
    EXPECT_EQ(WindowSystem::current(), nullptr);
    {
        TempFolder otherFolder;
        WindowSystem other(otherFolder.path());
        WindowSystem::setCurrent(&other);
        EXPECT_EQ(WindowSystem::current(), &other);
        // A plain procedure called from outside any dispatch reaches the current system.
        HWND h = other.createWindow("Edit");
        EXPECT_EQ(WindowSystem::defWindowProc(h, WM_SETTEXT, 0, LPARAM("direct")), 1);
        EXPECT_EQ(other.windowText(h), "direct");
    }
    EXPECT_EQ(WindowSystem::current(), nullptr);
    EXPECT_EQ(WindowSystem::defWindowProc(1, WM_GETTEXTLENGTH, 0, 0), 0);
}

// ------------------------------------------------------------------------- runtime folder

TEST(RuntimeFolder, IsCreatedPrivate) {
    TempFolder parent;
    std::string path = parent.path() + "/korvel";
    WindowSystem ws(path);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ws.runtimeFolder(), path);
}

TEST(RuntimeFolder, AnOpenFolderOfOursIsClosed) {
    TempFolder folder;
    chmod(folder.path().c_str(), 0755);
    WindowSystem ws(folder.path());
    struct stat st {};
    stat(folder.path().c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(RuntimeFolder, ASymlinkOrAFileIsRefused) {
    TempFolder parent;
    std::string link = parent.path() + "/link";
    std::string file = parent.path() + "/file";
    ASSERT_EQ(symlink(parent.path().c_str(), link.c_str()), 0);
    FILE* f = fopen(file.c_str(), "w");
    fclose(f);
    EXPECT_THROW(WindowSystem{link}, std::runtime_error);
    EXPECT_THROW(WindowSystem{file}, std::runtime_error);
}

TEST(RuntimeFolder, AFolderOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
    TempFolder folder;
    ASSERT_EQ(chown(folder.path().c_str(), 65534, 65534), 0);
    EXPECT_THROW(WindowSystem{folder.path()}, std::runtime_error);
}

}  // namespace
