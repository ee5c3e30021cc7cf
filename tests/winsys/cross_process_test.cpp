// Two real processes of one user: this test process and winsys_peer, sharing a fresh runtime
// folder. Covers handle uniqueness, is-window, the set-text hand-over between two players,
// registered messages, the named mutex, and the same-user rule.

#include <errno.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <sstream>

#include "platform/winsys/ipc_channel.h"
#include "platform/winsys/winsys.h"
#include "tests/winsys/peer_protocol.h"
#include "tests/winsys/test_support.h"

using namespace korvel::winsys;
using winsys_test::Peer;
using winsys_test::TempFolder;
using winsys_test::toHex;

namespace {

using Clock = std::chrono::steady_clock;

std::string changed(HWND h, const std::string& text) {
    return "changed " + std::to_string(h) + " " + winsys_test::describeText(text);
}

// Runs the test's own event loop until `done` or the time is up: serves incoming messages.
template <typename Done>
bool serveUntil(WindowSystem& ws, Done done, int timeoutMs = 10000) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        pollfd p{ws.incomingFd(), POLLIN, 0};
        if (poll(&p, 1, 20) > 0) ws.processIncoming();
    }
    return true;
}

struct CrossProcessTest : ::testing::Test {
    TempFolder folder;
    WindowSystem ws{folder.path()};
    void SetUp() override { WindowSystem::setCurrent(&ws); }
    void TearDown() override { WindowSystem::setCurrent(nullptr); }
};

TEST_F(CrossProcessTest, HandlesAreUniqueAcrossProcesses) {
    Peer first(folder.path(), {"--windows", "5000"});  // more than one block each
    Peer second(folder.path(), {"--windows", "5000"});
    std::set<HWND> all;
    for (int i = 0; i < 5000; ++i) all.insert(ws.createWindow("Mine"));
    for (const Peer* p : {&first, &second}) {
        ASSERT_EQ(p->windows().size(), 5000u);
        for (HWND h : p->windows()) {
            ASSERT_GT(h, 0);
            all.insert(h);
        }
    }
    EXPECT_EQ(all.size(), 15000u);
}

TEST_F(CrossProcessTest, IsWindowAndProcessIdAnswerTruthfullyForAnotherProcess) {
    Peer peer(folder.path(), {"--windows", "2"});
    HWND a = peer.windows()[0];
    HWND b = peer.windows()[1];
    EXPECT_TRUE(ws.isWindow(a));
    EXPECT_EQ(ws.windowProcessId(a), peer.pid());
    // The peer owns the whole block, but only created two windows in it.
    EXPECT_FALSE(ws.isWindow(b + 1));
    EXPECT_EQ(ws.windowProcessId(b + 1), 0);
    // A window of ours cannot be the child of theirs, and says why; nor of a handle that is no window.
    EXPECT_EQ(ws.createWindow("Child", a), 0);
    EXPECT_EQ(ws.lastError(), EPERM);
    EXPECT_EQ(ws.createWindow("Child", b + 1), 0);
    EXPECT_EQ(ws.lastError(), EINVAL);
    EXPECT_GT(ws.createWindow("Child"), 0);
    EXPECT_EQ(ws.lastError(), 0);
    // And the peer sees ours.
    HWND mine = ws.createWindow("Mine");
    peer.command("iswindow " + std::to_string(mine));
    std::string answer;
    ASSERT_TRUE(serveUntil(ws, [&] { return !(answer = peer.readLine(10)).empty(); }));
    EXPECT_EQ(answer, "iswindow 1");

    pid_t pid = peer.pid();
    peer.kill();
    EXPECT_FALSE(ws.isWindow(a));
    EXPECT_EQ(ws.windowProcessId(a), 0);
    EXPECT_EQ(ws.sendSetText(a, "Hello"), 0);
    EXPECT_EQ(ws.sendMessage(a, WM_SETTEXT, 0, LPARAM("Hello")), 0);
    (void)pid;
}

TEST_F(CrossProcessTest, SetTextIsDeliveredAndTheProcedureAnswers) {
    Peer peer(folder.path(), {"--windows", "1"});
    HWND txt = peer.windows()[0];
    std::string path = "/home/u/Videos/a film (2009).mkv *Add";
    EXPECT_EQ(ws.sendSetText(txt, path), 1);
    EXPECT_EQ(peer.readLine(), changed(txt, path));
    // The same through sendMessage, as the single-instance hand-over sends it.
    EXPECT_EQ(ws.sendMessage(txt, WM_SETTEXT, 0, LPARAM("Hello")), 1);
    EXPECT_EQ(peer.readLine(), changed(txt, "Hello"));
    // Unchanged text: delivered and answered, but no change.
    EXPECT_EQ(ws.sendSetText(txt, "Hello"), 1);
    // Far more than a socket buffer holds, up to the limit; beyond it nothing is sent.
    std::string longest(korvel::winsys::detail::kMaxText, 'l');
    longest[1000] = '\n';
    EXPECT_EQ(ws.sendSetText(txt, longest), 1);
    EXPECT_EQ(peer.readLine(), changed(txt, longest));
    EXPECT_EQ(ws.sendSetText(txt, longest + "x"), 0);
    EXPECT_EQ(ws.sendSetText(txt, "Hello"), 1);
    EXPECT_EQ(peer.readLine(), changed(txt, "Hello"));
}

TEST_F(CrossProcessTest, TheAnswerIsTheOwnersProcedureResult) {
    Peer peer(folder.path(), {"--windows", "1", "--result", "4242"});
    EXPECT_EQ(ws.sendSetText(peer.windows()[0], "x"), 4242);
}

TEST_F(CrossProcessTest, AStaleHandleFromADeadPlayerIsNotAWindow) {
    // Records left from an earlier run name a window of a process that is gone.
    HWND stale;
    {
        Peer earlier(folder.path(), {"--windows", "1"});
        stale = earlier.windows()[0];
    }
    Peer unrelated(folder.path(), {"--windows", "1"});
    EXPECT_FALSE(ws.isWindow(stale));
    EXPECT_EQ(ws.sendSetText(stale, "Hello"), 0);
    EXPECT_NE(unrelated.windows()[0], stale);
}

TEST_F(CrossProcessTest, SendingWhileTheReceiverSendsBackDoesNotDeadlock) {
    HWND mine = ws.createWindow("Mine");
    Peer peer(folder.path(), {"--windows", "1", "--echo", std::to_string(mine)});
    // The peer's procedure sends to us before it answers; we serve it while we wait.
    EXPECT_EQ(ws.sendSetText(peer.windows()[0], "ping"), 1001);
    EXPECT_EQ(ws.windowText(mine), "echo:ping");
}

TEST_F(CrossProcessTest, SendsCrossingEachOtherBothComplete) {
    HWND mine = ws.createWindow("Mine");
    Peer peer(folder.path(), {"--windows", "1"});
    peer.command("send " + std::to_string(mine) + " " + toHex("from peer"));
    EXPECT_EQ(ws.sendSetText(peer.windows()[0], "from test"), 1);
    std::string sent;
    ASSERT_TRUE(serveUntil(ws, [&] {
        for (std::string line; !(line = peer.readLine(10)).empty();)
            if (line.rfind("sent", 0) == 0) sent = line;
        return !sent.empty();
    }));
    EXPECT_EQ(sent, "sent 1");
    EXPECT_EQ(ws.windowText(mine), "from peer");
}

TEST_F(CrossProcessTest, ASlowReceiverTimesOutAndKeepsServing) {
    Peer peer(folder.path(), {"--windows", "1", "--slow", "1000"});
    HWND txt = peer.windows()[0];
    auto started = Clock::now();
    EXPECT_EQ(ws.sendSetText(txt, "late", 150), 0);
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(800));
    // The peer finished the late message, failed to answer a sender that had gone, and lives on.
    EXPECT_EQ(peer.readLine(), changed(txt, "late"));
    EXPECT_EQ(ws.sendSetText(txt, "patient", 10000), 1);
    EXPECT_EQ(peer.readLine(), changed(txt, "patient"));
}

TEST_F(CrossProcessTest, RegisteredMessagesAgreeAcrossProcesses) {
    Peer peer(folder.path());
    UINT mine = ws.registerWindowMessage("TaskbarCreated");
    EXPECT_EQ(peer.ask("register taskbarcreated"), "message " + std::to_string(mine));
    std::string theirs = peer.ask("register PeerFirst");
    EXPECT_EQ(theirs, "message " + std::to_string(ws.registerWindowMessage("PEERFIRST")));
    EXPECT_NE(theirs, "message 0");
}

TEST_F(CrossProcessTest, NamedLockExcludesAcrossProcessesAndDiesWithItsHolder) {
    NamedLock mine(folder.path(), "LindqvarKorvel");
    {
        Peer peer(folder.path());
        EXPECT_EQ(peer.ask("lock LindqvarKorvel"), "locked");
        EXPECT_FALSE(mine.tryLock());
        peer.kill();  // never unlocked: the system releases it
        EXPECT_TRUE(mine.tryLock());
    }
    Peer peer(folder.path());
    EXPECT_EQ(peer.ask("trylock LindqvarKorvel"), "trylock 0");
    mine.unlock();
    EXPECT_EQ(peer.ask("trylock LindqvarKorvel"), "trylock 1");
    EXPECT_FALSE(mine.tryLock());
    EXPECT_EQ(peer.ask("unlock LindqvarKorvel"), "unlocked");
    EXPECT_TRUE(mine.tryLock());
}

TEST_F(CrossProcessTest, IncomingTextReachesTheTestsEventLoop) {
    HWND mine = ws.createWindow("txtCommand");
    std::string got;
    ws.setTextChangedHandler(mine, [&](HWND h) { got = ws.windowText(h); });
    Peer peer(folder.path());
    peer.command("send " + std::to_string(mine) + " " + toHex("handed over"));
    ASSERT_TRUE(serveUntil(ws, [&] { return !got.empty(); }));
    EXPECT_EQ(got, "handed over");
    EXPECT_EQ(peer.readLine(), "sent 1");
}

// ---------------------------------------------------------------- another user is refused

// Forks a child that becomes uid/gid 65534 (when `drop`) and sends straight to the peer's
// socket; its exit status says what it got: 0 refused, 1 answered, 2 could not drop.
int sendFromChild(const std::string& socketPath, pid_t peerPid, HWND target, const std::string& text,
                  bool drop) {
    pid_t child = fork();
    if (child == 0) {
        if (drop && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        using namespace korvel::winsys::detail;
        auto r = ipcRequest(socketPath, ExpectedPeer{peerPid, 0}, Request{RequestKind::SetText, target, text},
                            3000, -1, {});
        _exit(r && *r != 0 ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CrossProcessTest, AnotherUserCannotDeliverText) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    Peer peer(folder.path(), {"--windows", "1"});
    HWND txt = peer.windows()[0];
    std::string socketPath = korvel::winsys::detail::socketPathFor(folder.path(), peer.pid());
    // Open the doors that the private folder normally shuts, so only the peer's own check
    // (SO_PEERCRED) stands between the other user and the window.
    ASSERT_EQ(chmod(folder.path().c_str(), 0711), 0);
    ASSERT_EQ(chmod(socketPath.c_str(), 0666), 0);

    EXPECT_EQ(sendFromChild(socketPath, peer.pid(), txt, "evil", true), 0);
    EXPECT_EQ(sendFromChild(socketPath, peer.pid(), txt, "same user", false), 1);  // the path works
    EXPECT_EQ(peer.readLine(), changed(txt, "same user"));                         // and "evil" never arrived

    // And through the ordinary, private folder the other user cannot even reach the socket.
    ASSERT_EQ(chmod(folder.path().c_str(), 0700), 0);
    EXPECT_EQ(sendFromChild(socketPath, peer.pid(), txt, "evil again", true), 0);
    EXPECT_EQ(ws.sendSetText(txt, "marker"), 1);
    EXPECT_EQ(peer.readLine(), changed(txt, "marker"));
}

}  // namespace
