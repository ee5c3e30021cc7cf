// Windows of one process: handles, the tree, queries, the default procedure and text.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/winsys/winsys.h"
#include "tests/winsys/test_support.h"

using namespace korvel::winsys;
using winsys_test::TempFolder;

namespace {

// The folder is declared first, so it still exists while the system that uses it shuts down.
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
    // The set is sorted, so these are the lowest and the highest handle: windows made early must
    // stay valid after more blocks were added.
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

    // With the first child gone, its next sibling moves up to be the first.
    ws.destroyWindow(a);
    EXPECT_EQ(ws.firstChild(top), b);
}

TEST_F(WindowsTest, ParentMustBeALiveWindowOfThisProcess) {
    HWND gone = ws.createWindow("Gone");
    ws.destroyWindow(gone);
    // Three ways to be no parent: a handle that was valid once, a negative one and one that was
    // never given out. Creation then fails with 0 and does not fall back to a top-level window.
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
    // Two top-level windows match when case is ignored. The older one wins while it lives, and the
    // younger is found only after it is gone.
    ws.destroyWindow(tray);
    EXPECT_EQ(ws.findWindow("Shell_TrayWnd"), second);
}

TEST_F(WindowsTest, QueriesOnWhatIsNotAWindowGiveEmptyValues) {
    HWND gone = ws.createWindow("Gone", 0, 7);
    ws.destroyWindow(gone);
    // 0 is accepted as the desktop when walking the tree, but it is not a window itself. The last
    // value, 3686400, lies far above any handle handed out here.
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
    // The style has its top bit set, so it must come back as an unsigned value. Setting a style
    // replaces all of it: after 0x10 none of the earlier bits remain.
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
    // Messages the default procedure has no answer for give 0.
    EXPECT_EQ(ws.sendMessage(h, WM_USER + 7, 1, 2), 0);
    EXPECT_EQ(ws.sendMessage(h, WM_DESTROY - 1, 0, 0), 0);
}

TEST_F(WindowsTest, GetTextCopiesWhatFitsTheBuffer) {
    HWND h = ws.createWindow("Edit");
    ws.sendSetText(h, "abcdef");
    // The size counts the closing zero byte, while the result does not. With room for 4, "abc" and
    // the zero are written and 3 comes back; the six letters need 7. Size 1 leaves room only for
    // the zero, and size 0 must not touch the buffer at all.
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
    // Without a buffer nothing is copied, whatever size is claimed.
    EXPECT_EQ(ws.sendMessage(h, WM_GETTEXT, 10, 0), 0);
}

TEST_F(WindowsTest, TextChangedHandlerRunsOnlyOnChangeAndMayClearTheText) {
    HWND h = ws.createWindow("txtCommand");
    std::vector<std::string> seen;
    // The player's hand-over receiver: act on the text, then clear it; the clearing change
    // comes back with "" and ends there.
    ws.setTextChangedHandler(h, [&](HWND w) {
        // Each path gives two entries. The path is recorded first, then clearing it calls this
        // handler again from within, which records "" and stops because the text is already empty.
        seen.push_back(ws.windowText(w));
        if (!ws.windowText(w).empty()) ws.sendSetText(w, "");
    });
    ws.sendSetText(h, "/media/a.mkv");
    ws.sendSetText(h, "");  // unchanged: no call
    ws.sendSetText(h, "/media/b.mkv");
    EXPECT_EQ(seen, (std::vector<std::string>{"/media/a.mkv", "", "/media/b.mkv", ""}));

    // Setting a handler replaces the earlier one. This one leaves the text alone, so the second
    // "same" below meets an equal text and must not cause a call.
    ws.setTextChangedHandler(h, [&](HWND w) { seen.push_back(ws.windowText(w)); });
    ws.sendSetText(h, "same");
    seen.clear();
    ws.sendSetText(h, "same");
    EXPECT_TRUE(seen.empty());
}

TEST_F(WindowsTest, DefaultProcedureWorksOnTheSystemThatCalledIt) {
    TempFolder otherFolder;
    WindowSystem other(otherFolder.path());
    // The default procedure is static and is not told which system it serves. During a dispatch it
    // must use the one that is dispatching; using the current one would look for the handle in the
    // wrong system.
    WindowSystem::setCurrent(&other);  // deliberately the wrong one
    HWND h = ws.createWindow("Edit");
    EXPECT_EQ(ws.sendSetText(h, "mine"), 1);
    EXPECT_EQ(ws.windowText(h), "mine");
    WindowSystem::setCurrent(nullptr);
}

// The current system is a plain pointer set by hand, so a system that ends while it is current has
// to clear it. Otherwise the last two checks would reach a destroyed object.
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
    // With no dispatch running and no current system there is nothing to ask, and the answer is 0.
    EXPECT_EQ(WindowSystem::defWindowProc(1, WM_GETTEXTLENGTH, 0, 0), 0);
}

// ------------------------------------------------------------------------- runtime folder

TEST(RuntimeFolder, IsCreatedPrivate) {
    TempFolder parent;
    // The folder does not exist yet, so the system has to make it, with access for its owner
    // alone.
    std::string path = parent.path() + "/korvel";
    WindowSystem ws(path);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ws.runtimeFolder(), path);
}

TEST(RuntimeFolder, AFolderOpenToOthersIsRefused) {
    // Others could have planted files in it while it was open.
    TempFolder folder;
    chmod(folder.path().c_str(), 0755);
    EXPECT_THROW(WindowSystem{folder.path()}, std::runtime_error);
    struct stat st {};
    // The mode is still 0755 afterwards: the folder is refused, not quietly tightened and used.
    stat(folder.path().c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// Sets an environment variable (nullptr: unsets it) for one scope.
class ScopedEnv {
public:
    // The old value is copied, because the text getenv points to may change with the next setenv.
    // The name is kept as a pointer only, so it must outlive this object; the callers pass
    // literals.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // A variable that was not set before is unset again, which differs from setting it to an empty
    // text.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Puts something unusable where the default folder belongs, then opens a system. Instead of
// throwing, openOrAlone must return one that works within this process and say in a single line
// which place it refused.
TEST(RuntimeFolder, ARefusedDefaultFolderLeavesAWindowSystemOfThisProcessAlone) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        bool underTmp;  // XDG_RUNTIME_DIR unset: the temp folder's korvel-<uid>
        bool needsRoot;
        std::function<void(const fs::path&)> squat;
    };
    const auto otherUsersFolder = [](const fs::path& place) {
        fs::create_directory(place);
        ASSERT_EQ(chown(place.c_str(), 65534, 65534), 0);
    };
    const Case cases[] = {
        {"a plain file", false, false, [](const fs::path& place) { korvel::test::WriteBytes(place, "x"); }},
        {"a link to a private folder", false, false,
         [](const fs::path& place) {
             // The link's target is a private folder of this user and would pass by itself. Only
             // the link can be the reason for the refusal, so the place must be examined without
             // following it.
             fs::create_directory(place.string() + "-real");
             fs::permissions(place.string() + "-real", fs::perms::owner_all, fs::perm_options::replace);
             fs::create_directory_symlink(place.string() + "-real", place);
         }},
        {"a folder open to everyone", false, false,
         [](const fs::path& place) {
             fs::create_directory(place);
             // The mode is set explicitly because the umask would otherwise take bits away from
             // the new folder.
             fs::permissions(place, fs::perms::all, fs::perm_options::replace);
         }},
        {"a folder of another user", false, true, otherUsersFolder},
        {"a file in the temp folder", true, false,
         [](const fs::path& place) { korvel::test::WriteBytes(place, "x"); }},
        {"a folder of another user in the temp folder", true, true, otherUsersFolder},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && geteuid() != 0) continue;  // only root can hand a folder to another user
        TempFolder parent;
        // With user id 1000, for example, the place is korvel-1000 in the temp folder, and plain
        // korvel when XDG_RUNTIME_DIR is set.
        const fs::path place = c.underTmp ? fs::path(parent.path()) / ("korvel-" + std::to_string(geteuid()))
                                          : fs::path(parent.path()) / "korvel";
        // The guards come after the folder, so the environment is restored before the folder is
        // removed. TMPDIR is redirected in every case, which keeps the user's real temp folder out
        // of the test.
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.underTmp ? nullptr : parent.path().c_str());
        ScopedEnv temp("TMPDIR", parent.path().c_str());
        c.squat(place);
        struct stat before {};
        // lstat describes a link itself and not its target, so the comparison at the end covers
        // the link case too.
        ASSERT_EQ(lstat(place.c_str(), &before), 0) << c.what;

        std::string refusal;
        const std::unique_ptr<WindowSystem> ws = WindowSystem::openOrAlone(refusal);
        ASSERT_NE(ws, nullptr) << c.what;
        EXPECT_NE(refusal.find(place.string()), std::string::npos) << c.what << ": " << refusal;
        EXPECT_EQ(refusal.find('\n'), std::string::npos) << c.what;
        // A system on its own has no folder and no incoming descriptor, since other processes
        // can't reach it.
        EXPECT_FALSE(ws->shared()) << c.what;
        EXPECT_EQ(ws->runtimeFolder(), "") << c.what;
        EXPECT_EQ(ws->incomingFd(), -1) << c.what;
        // It still works for this process's own windows and messages.
        const HWND box = ws->createWindow("Edit");
        ASSERT_GT(box, 0) << c.what;
        EXPECT_EQ(ws->sendSetText(box, "hello"), 1) << c.what;
        EXPECT_EQ(ws->windowText(box), "hello") << c.what;
        const UINT message = ws->registerWindowMessage("TaskbarCreated");
        EXPECT_NE(message, 0u) << c.what;
        // Message names ignore case, so both spellings give one number.
        EXPECT_EQ(ws->registerWindowMessage("taskbarcreated"), message) << c.what;

        // What was there is left as it was.
        struct stat after {};
        ASSERT_EQ(lstat(place.c_str(), &after), 0) << c.what;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
        EXPECT_EQ(after.st_uid, before.st_uid) << c.what;
    }
}

TEST(RuntimeFolder, AUsableDefaultFolderIsShared) {
    TempFolder parent;
    ScopedEnv runtime("XDG_RUNTIME_DIR", parent.path().c_str());
    // The earlier text must be gone after a success, so a caller can tell by an empty string that
    // nothing was refused.
    std::string refusal = "stale";
    const std::unique_ptr<WindowSystem> ws = WindowSystem::openOrAlone(refusal);
    EXPECT_EQ(refusal, "");
    EXPECT_TRUE(ws->shared());
    EXPECT_EQ(ws->runtimeFolder(), parent.path() + "/korvel");
    EXPECT_GE(ws->incomingFd(), 0);
}

TEST(RuntimeFolder, SocketsOfGoneProcessesAreRemovedAtStart) {
    namespace fs = std::filesystem;
    // The child exits at once and is reaped, which yields a process id that no longer runs.
    // Without waitpid it would stay a zombie, and its id would still count as existing. _exit
    // keeps the child from running the exit handlers copied from the test process.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    TempFolder folder;
    const auto socketAt = [&](const std::string& name) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = folder.path() + "/" + name;
        // A socket address holds only a short path, and snprintf cuts a longer one to fit and
        // still ends it with a zero.
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << name;
        close(fd);  // the file stays, as after a kill
    };
    const std::string gone = "ipc." + std::to_string(child);
    socketAt(gone);
    socketAt("ipc.1");                               // a live process (started before the socket was made)
    socketAt("ipc." + std::to_string(child) + "x");  // not our spelling
    // A matching name is not enough for removal: this is a regular file and must stay, although no
    // process has that number.
    korvel::test::WriteBytes(folder.path() + "/ipc.999999999", "not a socket");

    WindowSystem ws(folder.path());
    // Of the four files made above only this one goes. It is a socket, its name is exactly "ipc."
    // and a number, and the process with that number is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.path() + "/" + gone)));
    EXPECT_TRUE(fs::is_socket(folder.path() + "/ipc.1"));
    EXPECT_TRUE(fs::is_socket(folder.path() + "/ipc." + std::to_string(child) + "x"));
    EXPECT_TRUE(fs::is_regular_file(folder.path() + "/ipc.999999999"));
    EXPECT_TRUE(fs::is_socket(folder.path() + "/ipc." + std::to_string(getpid())));  // its own
}

TEST(RuntimeFolder, ASymlinkOrAFileIsRefused) {
    TempFolder parent;
    std::string link = parent.path() + "/link";
    std::string file = parent.path() + "/file";
    ASSERT_EQ(symlink(parent.path().c_str(), link.c_str()), 0);
    FILE* f = fopen(file.c_str(), "w");
    fclose(f);
    // The braces matter: with round brackets this statement would declare a variable named link
    // and not open the path. The link leads to an existing folder, so a check that follows links
    // would not see that the place itself is one.
    EXPECT_THROW(WindowSystem{link}, std::runtime_error);
    EXPECT_THROW(WindowSystem{file}, std::runtime_error);
}

TEST(RuntimeFolder, AFolderOfAnotherUserIsRefused) {
    // Root can read and write the folder whoever owns it, so a failed access can't cause the
    // refusal below; the owner has to be compared.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
    TempFolder folder;
    ASSERT_EQ(chown(folder.path().c_str(), 65534, 65534), 0);
    EXPECT_THROW(WindowSystem{folder.path()}, std::runtime_error);
}

}  // namespace
