// The frames between processes are outside input: decoding is checked case by case, and a live
// window system is fed bad and partial frames over its real socket.

#include "platform/winsys/wire.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/winsys/ipc_channel.h"
#include "platform/winsys/winsys.h"
#include "tests/winsys/test_support.h"

using namespace korvel::winsys;
using namespace korvel::winsys::detail;
using winsys_test::TempFolder;

namespace {

std::string header(std::uint32_t magic, std::uint32_t kind, std::int32_t hwnd, std::uint32_t length) {
    std::string out(16, '\0');
    std::memcpy(out.data(), &magic, 4);
    std::memcpy(out.data() + 4, &kind, 4);
    std::memcpy(out.data() + 8, &hwnd, 4);
    std::memcpy(out.data() + 12, &length, 4);
    return out;
}

TEST(Wire, DecodeRequestCases) {
    const std::uint32_t M = kWireMagic;
    struct Case {
        const char* what;
        std::string bytes;
        Decode result;
        std::string text;
    };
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
        if (c.result == Decode::Ok) {
            EXPECT_EQ(r.hwnd, 5);
            EXPECT_EQ(r.text, c.text);
        }
    }
}

TEST(Wire, RequestsRoundTripAndOversizedTextIsNotSendable) {
    std::string every;
    for (int i = 0; i < 256; ++i) every += char(i);
    for (const Request& r :
         {Request{RequestKind::SetText, 4097, every}, Request{RequestKind::SetText, 0x7FFFFFFF, ""},
          Request{RequestKind::IsWindow, 12345, ""},
          Request{RequestKind::SetText, 1, std::string(kMaxText, 'x')}}) {
        Request back;
        ASSERT_EQ(decodeRequest(encodeRequest(r), back), Decode::Ok);
        EXPECT_EQ(back.kind, r.kind);
        EXPECT_EQ(back.hwnd, r.hwnd);
        EXPECT_EQ(back.text, r.text);
    }
    EXPECT_EQ(encodeRequest({RequestKind::SetText, 1, std::string(kMaxText + 1, 'x')}), "");
}

TEST(Wire, DecodeAnswerCases) {
    LRESULT v = 0;
    EXPECT_EQ(decodeAnswer("", v), Decode::NeedMore);
    EXPECT_EQ(decodeAnswer(encodeAnswer(-3).substr(0, 15), v), Decode::NeedMore);
    EXPECT_EQ(decodeAnswer("nope", v), Decode::Bad);
    EXPECT_EQ(decodeAnswer(encodeAnswer(1) + "x", v), Decode::Bad);
    std::string reservedSet = encodeAnswer(1);
    reservedSet[4] = 'K';  // found by winsys_wire_fuzz
    EXPECT_EQ(decodeAnswer(reservedSet, v), Decode::Bad);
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
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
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
    if (poll(&p, 1, 0) == 0) return "open";
    char buf[64];
    ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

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
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fd = connectTo(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), 0), ssize_t(c.bytes.size()));
        ws.processIncoming();
        EXPECT_EQ(reply(fd), c.reply);
        EXPECT_EQ(ws.windowText(h), c.text);
        close(fd);
        ws.processIncoming();
    }
}

TEST_F(LiveSocketTest, ARequestInPiecesIsAnsweredWhenWhole) {
    std::string frame = encodeRequest({RequestKind::SetText, h, "pieces"});
    int fd = connectTo(path);
    for (std::size_t at = 0; at < frame.size(); at += 5) {
        EXPECT_EQ(reply(fd), "open");
        send(fd, frame.data() + at, std::min<std::size_t>(5, frame.size() - at), 0);
        ws.processIncoming();
    }
    EXPECT_EQ(reply(fd), encodeAnswer(1));
    EXPECT_EQ(ws.windowText(h), "pieces");
    close(fd);
}

TEST_F(LiveSocketTest, AFloodOfIdleConnectionsIsCapped) {
    std::vector<int> fds;
    for (std::size_t i = 0; i < IpcServer::kMaxConnections + 5; ++i) {
        fds.push_back(connectTo(path));
        ws.processIncoming();
    }
    int closed = 0;
    for (int fd : fds) {
        closed += reply(fd).empty() ? 1 : 0;
        close(fd);
    }
    EXPECT_EQ(closed, 5);
    ws.processIncoming();
    // After the idle ones went away, requests are served again.
    EXPECT_EQ(ws.sendSetText(h, "local"), 1);
    int fd = connectTo(path);
    std::string frame = encodeRequest({RequestKind::SetText, h, "after"});
    send(fd, frame.data(), frame.size(), 0);
    ws.processIncoming();
    EXPECT_EQ(reply(fd), encodeAnswer(1));
    close(fd);
}

// ------------------------------------------------------------------- the sending side

TEST(IpcRequest, NoSocketMeansNoAnswerAtOnce) {
    TempFolder folder;
    auto started = std::chrono::steady_clock::now();
    auto r =
        ipcRequest(folder.path() + "/ipc.1", {0, geteuid()}, {RequestKind::SetText, 5, "x"}, 5000, -1, {});
    EXPECT_FALSE(r);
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
    ASSERT_EQ(listen(listener, 4), 0);

    auto started = std::chrono::steady_clock::now();
    auto r = ipcRequest(path, {0, geteuid()}, {RequestKind::SetText, 5, "x"}, 150, -1, {});
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(r);
    EXPECT_GE(took, std::chrono::milliseconds(150));
    EXPECT_LT(took, std::chrono::seconds(3));

    // A listener of an unexpected process or user is not even asked.
    EXPECT_FALSE(ipcRequest(path, {getpid() + 1, geteuid()}, {RequestKind::SetText, 5, "x"}, 5000, -1, {}));
    EXPECT_FALSE(ipcRequest(path, {0, geteuid() + 1}, {RequestKind::SetText, 5, "x"}, 5000, -1, {}));
    close(listener);
}

}  // namespace
