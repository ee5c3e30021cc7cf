// The frames between processes are outside input: decoding is checked case by case, and a live
// window system is fed bad and partial frames over its real socket.

#include "platform/winsys/wire.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/winsys/ipc_channel.h"
#include "platform/winsys/winsys.h"
#include "tests/winsys/test_support.h"

using namespace korvel::winsys;
using namespace korvel::winsys::detail;
using winsys_test::TempFolder;

namespace {

// Builds a 16-byte header by hand from four 4-byte fields in the machine's own byte order: magic,
// kind, window, text length. It does not go through encodeRequest, so cases can claim kinds and
// lengths that do not match any real request.
std::string header(std::uint32_t magic, std::uint32_t kind, std::int32_t hwnd, std::uint32_t length) {
    std::string out(16, '\0');
    std::memcpy(out.data(), &magic, 4);
    std::memcpy(out.data() + 4, &kind, 4);
    std::memcpy(out.data() + 8, &hwnd, 4);
    std::memcpy(out.data() + 12, &length, 4);
    return out;
}

// Each row is everything received so far. NeedMore means the bytes are still a possible beginning,
// Bad means that no further bytes could make them a request, and Ok means exactly one whole
// request.
TEST(Wire, DecodeRequestCases) {
    const std::uint32_t M = kWireMagic;
    struct Case {
        const char* what;
        std::string bytes;
        Decode result;
        std::string text;
    };
    // The length field decides between the outcomes: a promise of 5 with "abc" behind it is 19 of
    // 21 bytes, so NeedMore, while a promise of 2 followed by "hiX" is one byte too many, so Bad.
    // Too large a length is refused from the header alone, before any text arrives. The binary
    // text passes its size of 5 because the constructor would otherwise stop at the NUL, and the
    // literal is split because \xff would otherwise take the following b as another hex digit.
    const Case cases[] = {
        {"nothing yet", "", Decode::NeedMore, ""},
        {"part of the magic", header(M, 1, 5, 0).substr(0, 3), Decode::NeedMore, ""},
        {"wrong magic is judged at once", "GET ", Decode::Bad, ""},
        {"part of the header", header(M, 1, 5, 3).substr(0, 10), Decode::NeedMore, ""},
        {"unknown kind", header(M, 3, 5, 0), Decode::Bad, ""},
        {"kind zero", header(M, 0, 5, 0), Decode::Bad, ""},
        {"absurd length", header(M, 1, 5, 0xFFFFFFFF), Decode::Bad, ""},
        {"one over the limit", header(M, 1, 5, std::uint32_t(kMaxText) + 1), Decode::Bad, ""},
        {"is-window with text", header(M, 2, 5, 1) + "x", Decode::Bad, ""},
        {"text still coming", header(M, 1, 5, 5) + "abc", Decode::NeedMore, ""},
        {"whole", header(M, 1, 5, 5) + "hello", Decode::Ok, "hello"},
        {"empty text", header(M, 1, 5, 0), Decode::Ok, ""},
        {"bytes after the request", header(M, 1, 5, 2) + "hiX", Decode::Bad, ""},
        {"any bytes in the text",
         header(M, 1, 5, 5) + std::string("a\0\n\xff"
                                          "b",
                                          5),
         Decode::Ok,
         std::string("a\0\n\xff"
                     "b",
                     5)},
        {"is-window", header(M, 2, 5, 0), Decode::Ok, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Request r;
        EXPECT_EQ(decodeRequest(c.bytes, r), c.result);
        // The decoded fields are compared only after Ok; for the other results the test expects
        // nothing of them. The rows that end in Ok all use window 5.
        if (c.result == Decode::Ok) {
            EXPECT_EQ(r.hwnd, 5);
            EXPECT_EQ(r.text, c.text);
        }
    }
}

TEST(Wire, RequestsRoundTripAndOversizedTextIsNotSendable) {
    std::string every;
    // All 256 byte values, NUL and newline included, so a codec that relied on a terminator
    // instead of the length would lose text here.
    for (int i = 0; i < 256; ++i) every += char(i);
    // The edges covered are the largest positive 32-bit handle, an empty text, and a text of
    // exactly kMaxText bytes, which must still pass.
    for (const Request& r :
         {Request{RequestKind::SetText, 4097, every}, Request{RequestKind::SetText, 0x7FFFFFFF, ""},
          Request{RequestKind::IsWindow, 12345, ""},
          Request{RequestKind::SetText, 1, std::string(kMaxText, 'x')}}) {
        // A fresh object each round, so a field that decoding forgot to set cannot pass with the
        // previous round's value.
        Request back;
        ASSERT_EQ(decodeRequest(encodeRequest(r), back), Decode::Ok);
        EXPECT_EQ(back.kind, r.kind);
        EXPECT_EQ(back.hwnd, r.hwnd);
        EXPECT_EQ(back.text, r.text);
    }
    // One byte over the limit gives an empty string instead of a cut text, so a caller can tell
    // that there is nothing to send.
    EXPECT_EQ(encodeRequest({RequestKind::SetText, 1, std::string(kMaxText + 1, 'x')}), "");
}

TEST(Wire, DecodeAnswerCases) {
    LRESULT v = 0;
    EXPECT_EQ(decodeAnswer("", v), Decode::NeedMore);
    // With its last bytes missing, an answer is still a valid beginning, so the reader has to go
    // on waiting instead of giving up.
    EXPECT_EQ(decodeAnswer(encodeAnswer(-3).substr(0, 15), v), Decode::NeedMore);
    EXPECT_EQ(decodeAnswer("nope", v), Decode::Bad);
    EXPECT_EQ(decodeAnswer(encodeAnswer(1) + "x", v), Decode::Bad);
    // One byte is changed in an otherwise whole answer. If it were accepted, encoding the value
    // again would give different bytes, which is the condition wire_fuzz.cpp aborts on.
    std::string reservedSet = encodeAnswer(1);
    reservedSet[4] = 'K';  // found by winsys_wire_fuzz
    EXPECT_EQ(decodeAnswer(reservedSet, v), Decode::Bad);
    // Zero, both signs and the largest pointer-sized value: a result cut to fewer bits or stripped
    // of its sign would come back different.
    for (LRESULT value : {LRESULT(0), LRESULT(1), LRESULT(-1), LRESULT(INTPTR_MAX)}) {
        ASSERT_EQ(decodeAnswer(encodeAnswer(value), v), Decode::Ok);
        EXPECT_EQ(v, value);
    }
}

// ------------------------------------------------ a live window system fed over its socket

int connectTo(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copying at most one byte less than the array into a zeroed address keeps the path
    // terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // A Unix stream connection succeeds as soon as it is queued in the listener's backlog, before
    // it is accepted. That lets a test connect and send first and only then run the server on the
    // same thread.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// What came back on the connection: the answer's bytes, "" when closed unanswered, "open" when
// nothing came and the connection is still open.
std::string reply(int fd) {
    pollfd p{fd, POLLIN, 0};
    // The zero timeout means this does not wait, so the server must have had its turn before the
    // call. A closed connection counts as readable, so it gets past this line and recv returns 0,
    // which gives "".
    if (poll(&p, 1, 0) == 0) return "open";
    char buf[64];
    ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

// The test plays both ends on one thread: it writes to the socket, then calls processIncoming to
// let the window system act. The members depend on each other in this order, as the window system
// needs the folder and the window needs the window system.
struct LiveSocketTest : ::testing::Test {
    TempFolder folder;
    WindowSystem ws{folder.path()};
    HWND h = ws.createWindow("Edit");
    std::string path = socketPathFor(folder.path(), getpid());
};

TEST_F(LiveSocketTest, FramesGetTheRightReception) {
    HWND gone = ws.createWindow("Gone");
    ws.destroyWindow(gone);
    struct Case {
        const char* what;
        std::string bytes;
        std::string reply;
        std::string text;  // the window's text afterwards
        bool shut = false;  // the sender shuts its writing side after sending
    };
    // The rows share one window and run in order, so the text column carries over: "ab" from the
    // second row must survive every refused frame until "shut" replaces it. Cutting at 18 bytes
    // leaves the 16-byte header and two letters of "half". Two requests on one connection are
    // closed unanswered and neither is applied.
    const Case cases[] = {
        {"set-text", encodeRequest({RequestKind::SetText, h, "one"}), encodeAnswer(1), "one"},
        {"text up to its first NUL", encodeRequest({RequestKind::SetText, h, std::string("ab\0cd", 5)}),
         encodeAnswer(1), "ab"},
        {"is-window", encodeRequest({RequestKind::IsWindow, h, ""}), encodeAnswer(1), "ab"},
        {"is-window, destroyed", encodeRequest({RequestKind::IsWindow, gone, ""}), encodeAnswer(0), "ab"},
        {"set-text, not ours", encodeRequest({RequestKind::SetText, 77, "x"}), encodeAnswer(0), "ab"},
        {"garbage", "GET / HTTP/1.0\r\n\r\n", "", "ab"},
        {"absurd length", header(kWireMagic, 1, h, 0x7FFFFFFF), "", "ab"},
        {"half a request", encodeRequest({RequestKind::SetText, h, "half"}).substr(0, 18), "open", "ab"},
        {"two requests",
         encodeRequest({RequestKind::SetText, h, "1"}) + encodeRequest({RequestKind::SetText, h, "2"}), "",
         "ab"},
        {"whole, then shut", encodeRequest({RequestKind::SetText, h, "shut"}), encodeAnswer(1), "shut", true},
        {"is-window, then shut", encodeRequest({RequestKind::IsWindow, h, ""}), encodeAnswer(1), "shut", true},
        {"half, then shut", encodeRequest({RequestKind::SetText, h, "half"}).substr(0, 18), "", "shut", true},
        {"nothing, then shut", "", "", "shut", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fd = connectTo(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), 0), ssize_t(c.bytes.size()));
        // Shutting the writing side tells the server that no more bytes will come, while the
        // answer can still be read. A whole request is answered all the same; half of one is
        // closed instead of being kept open.
        if (c.shut) shutdown(fd, SHUT_WR);
        ws.processIncoming();
        EXPECT_EQ(reply(fd), c.reply);
        EXPECT_EQ(ws.windowText(h), c.text);
        close(fd);
        // A second turn lets the server notice the close, so a connection left open by one row
        // does not linger into the next.
        ws.processIncoming();
    }
}

TEST_F(LiveSocketTest, ARequestInPiecesIsAnsweredWhenWhole) {
    std::string frame = encodeRequest({RequestKind::SetText, h, "pieces"});
    int fd = connectTo(path);
    // The frame is 16 + 6 = 22 bytes, so it goes out as four pieces of 5 and one of 2. The first
    // cuts fall inside the header and the last ones inside the text.
    for (std::size_t at = 0; at < frame.size(); at += 5) {
        EXPECT_EQ(reply(fd), "open");
        send(fd, frame.data() + at, std::min<std::size_t>(5, frame.size() - at), 0);
        ws.processIncoming();
    }
    EXPECT_EQ(reply(fd), encodeAnswer(1));
    EXPECT_EQ(ws.windowText(h), "pieces");
    close(fd);
}

// A child process holding `count` connections, each with half a request, until released. With
// a text to finish, it then completes its first request to window `h`; its exit status says
// whether the answer came (0) or the connection was closed unanswered (1).
struct Holder {
    // Stays -1 when the pipes cannot be made, which is why callers check for a value above 0.
    pid_t pid = -1;
    // The writing end of the pipe the child waits on. finishHolder writes to it and closes it, so
    // each holder is to be finished once.
    int release = -1;
};

// Forks so that the server sees the connections as another process's. It returns after the child
// has reported that its connections are made, with the server having had a turn since.
Holder holdConnections(WindowSystem& ws, const std::string& path, int count, HWND h = 0,
                       const std::string& finish = {}) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(toChild[1]);
        close(fromChild[0]);
        std::string frame = encodeRequest({RequestKind::SetText, h, finish});
        std::vector<int> fds;
        for (int i = 0; i < count; ++i) {
            fds.push_back(connectTo(path));
            // The child leaves through _exit, so it does not run the test framework's exit
            // handlers or flush output buffers copied from the parent. Status 2 keeps a failed
            // setup apart from an unanswered request.
            if (fds.back() < 0 || send(fds.back(), frame.data(), 18, 0) != 18) _exit(2);
        }
        (void)!write(fromChild[1], "r", 1);
        char c;
        (void)!read(toChild[0], &c, 1);
        if (finish.empty()) _exit(0);
        send(fds[0], frame.data() + 18, frame.size() - 18, 0);
        pollfd p{fds[0], POLLIN, 0};
        // The wait is needed because reply does not wait itself, and the answer comes only once
        // the parent serves the request.
        poll(&p, 1, 5000);
        _exit(reply(fds[0]) == encodeAnswer(1) ? 0 : 1);
    }
    close(toChild[0]);
    close(fromChild[1]);
    // Accept while the child connects: the listening backlog is short.
    pollfd p{fromChild[0], POLLIN, 0};
    // Each round waits up to 5 ms for the child's byte and serves the socket when none came, about
    // 5 seconds in all. A child that dies early closes its end of the pipe, which also ends the
    // loop.
    for (int i = 0; i < 1000 && poll(&p, 1, 5) == 0; ++i) ws.processIncoming();
    // Picks up what the child connected or sent after the loop's last turn.
    ws.processIncoming();
    close(fromChild[0]);
    return {pid, toChild[1]};
}

// Lets the child finish, serving its request meanwhile; its exit status.
int finishHolder(WindowSystem& ws, Holder& holder) {
    // A byte, not the end of the pipe: later children hold copies of its writing end.
    (void)!write(holder.release, "g", 1);
    close(holder.release);
    int status = -1;
    // A blocking wait would stall both sides, because the child may itself be waiting for an
    // answer that only this process can give.
    for (int i = 0; i < 1000 && waitpid(holder.pid, &status, WNOHANG) == 0; ++i) {
        ws.processIncoming();
        usleep(5000);
    }
    // A child that was killed, or is still running when the rounds run out, gives -1, which
    // differs from each status the child chooses itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(LiveSocketTest, IdleConnectionsAreBoundedPerPeerAndNeverKeepANewOneOut) {
    // Another process's request, still coming while this process floods the socket, is kept.
    Holder patient = holdConnections(ws, path, 1, h, "patient");
    ASSERT_GT(patient.pid, 0);
    std::vector<int> fds;
    for (std::size_t i = 0; i < IpcServer::kMaxConnections + 8; ++i) {
        fds.push_back(connectTo(path));
        ASSERT_GE(fds.back(), 0);
        // Serving after each connection keeps the backlog from filling and makes the server apply
        // its limits while the flood grows.
        ws.processIncoming();
    }
    std::size_t open = 0;
    for (int fd : fds) open += reply(fd) == "open" ? 1 : 0;
    // The dropped connections read as "" and only those still held read as "open", so this counts
    // exactly what the server kept for this process.
    EXPECT_EQ(open, IpcServer::kMaxPerPeer);
    EXPECT_EQ(reply(fds.back()), "open");  // the newest are kept
    // The patient child connected before the flood, so dropping simply the oldest connection
    // overall would have cost it its place and given status 1.
    EXPECT_EQ(finishHolder(ws, patient), 0);
    EXPECT_EQ(ws.windowText(h), "patient");
    for (int fd : fds) close(fd);

    // More processes holding more connections than the server keeps: a new request still gets in.
    std::vector<Holder> crowd;
    // The division rounds down and the loop runs one time more than its result, so the holders
    // together ask for more than kMaxConnections whatever the two limits are.
    for (std::size_t i = 0; i <= IpcServer::kMaxConnections / IpcServer::kMaxPerPeer; ++i) {
        crowd.push_back(holdConnections(ws, path, int(IpcServer::kMaxPerPeer)));
        ASSERT_GT(crowd.back().pid, 0);
    }
    int fd = connectTo(path);
    std::string frame = encodeRequest({RequestKind::SetText, h, "after"});
    send(fd, frame.data(), frame.size(), 0);
    // A single turn has to accept the new connection, read the request and answer it, even with
    // the server full of idle ones.
    ws.processIncoming();
    EXPECT_EQ(reply(fd), encodeAnswer(1));
    EXPECT_EQ(ws.windowText(h), "after");
    close(fd);
    // These children were given no text to finish, so they exit with 0 even if the server has
    // dropped their connections.
    for (Holder& holder : crowd) EXPECT_EQ(finishHolder(ws, holder), 0);
}

// What stands at the socket's path: this user's leftovers are cleared, anything else is told.
TEST(IpcServerPath, WhatIsInTheWayIsClearedWhenOursAndToldOtherwise) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> plant;
        bool listens;
    };
    namespace fs = std::filesystem;
    TempFolder outside;
    // A marker outside the socket's folder. The planted links point at it or at its folder, so a
    // cleanup that followed a link instead of removing it would show in the checks that end each
    // round.
    const fs::path keep = fs::path(outside.path()) / "keep";
    std::ofstream(keep) << "keep";
    const Case cases[] = {
        {"nothing", [](const fs::path&) {}, true},
        {"a leftover file", [](const fs::path& p) { std::ofstream(p) << "x"; }, true},
        {"an empty folder", [](const fs::path& p) { fs::create_directory(p); }, true},
        {"a folder holding files and a link out",
         [&](const fs::path& p) {
             fs::create_directories(p / "deep");
             std::ofstream(p / "deep/file") << "x";
             fs::create_symlink(keep, p / "link");
             fs::create_directory_symlink(outside.path(), p / "deep/folder-link");
         },
         true},
        {"a link to a folder", [&](const fs::path& p) { fs::create_directory_symlink(outside.path(), p); }, true},
        {"a folder of another user",
         [](const fs::path& p) {
             fs::create_directory(p);
             (void)!lchown(p.c_str(), 65534, 65534);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = socketPathFor(folder.path(), getpid());
        c.plant(path);
        struct stat st {};
        // Changing the owner needs privilege and its result is ignored, so the owner is read back
        // to see whether it worked. lstat looks at a planted link itself, not at its target.
        const bool othersOwn = lstat(path.c_str(), &st) == 0 && st.st_uid != geteuid();
        // Skipping leaves the whole test, not just this round, so the row that needs root has to
        // stay last.
        if (!c.listens && !othersOwn) GTEST_SKIP() << "needs root to plant another user's folder";
        testing::internal::CaptureStderr();
        // The handler's 7 is an unusual result, so getting it back below shows that the answer
        // came from this server. Only the constructor runs while stderr is captured.
        IpcServer server(path, [](const Request&) { return LRESULT(7); });
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(server.listening(), c.listens);
        if (c.listens) {
            EXPECT_EQ(told, "");
            EXPECT_TRUE(server.problem().empty());
            int fd = connectTo(path);
            std::string frame = encodeRequest({RequestKind::IsWindow, 3, ""});
            send(fd, frame.data(), frame.size(), 0);
            server.process();
            EXPECT_EQ(reply(fd), encodeAnswer(7));
            close(fd);
        } else {
            EXPECT_FALSE(server.problem().empty());
            EXPECT_NE(told.find("cannot listen on " + path), std::string::npos) << told;
            // One newline means the failure is reported as a single line, not once per attempt.
            EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(path)));  // left as it was
        }
        // The marker still holds the 4 bytes of "keep", so clearing the path did not reach through
        // the links.
        EXPECT_EQ(fs::file_size(keep), 4u);
        EXPECT_TRUE(fs::is_directory(outside.path()));
    }
}

// ------------------------------------------------------------------- the sending side

TEST(IpcRequest, NoSocketMeansNoAnswerAtOnce) {
    TempFolder folder;
    auto started = std::chrono::steady_clock::now();
    auto r =
        ipcRequest(folder.path() + "/ipc.1", {0, geteuid()}, {RequestKind::SetText, 5, "x"}, 5000, -1, {});
    EXPECT_FALSE(r);
    // The request was allowed 5000 ms, so finishing within a second shows that a missing socket is
    // reported without using up the timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST(IpcRequest, AListenerThatNeverAnswersTimesOut) {
    TempFolder folder;
    std::string path = folder.path() + "/ipc.mute";
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The listener does not accept, but the backlog lets the request connect and be sent, so what
    // runs out is the wait for the answer.
    ASSERT_EQ(listen(listener, 4), 0);

    auto started = std::chrono::steady_clock::now();
    // The 0 leaves the listener's process unchecked: the request gets as far as waiting, while a
    // wrong process id is refused below.
    auto r = ipcRequest(path, {0, geteuid()}, {RequestKind::SetText, 5, "x"}, 150, -1, {});
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(r);
    // The lower bound shows that the whole timeout was waited out, not that the request failed
    // early; the upper one is loose to allow for a slow machine.
    EXPECT_GE(took, std::chrono::milliseconds(150));
    EXPECT_LT(took, std::chrono::seconds(3));

    // A listener of an unexpected process or user is not even asked.
    EXPECT_FALSE(ipcRequest(path, {getpid() + 1, geteuid()}, {RequestKind::SetText, 5, "x"}, 5000, -1, {}));
    // The process is left open here, so the user id alone must cause the refusal.
    EXPECT_FALSE(ipcRequest(path, {0, geteuid() + 1}, {RequestKind::SetText, 5, "x"}, 5000, -1, {}));
    close(listener);
}

}  // namespace
