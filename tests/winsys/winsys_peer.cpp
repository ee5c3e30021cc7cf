// A second winsys process for the cross-process tests. Started as
//   winsys_peer <runtime folder> [--windows N] [--slow MS] [--echo HWND] [--result R]
// it creates N windows (class "PeerEdit"), prints "windows <h1> <h2> ...", then serves its
// incoming messages while it reads commands from stdin, one per line, answering one line each:
//   send <hwnd> <hex text> [timeoutMs] -> sent <result>      iswindow <hwnd> -> iswindow <0|1>
//   pid <hwnd>          -> pid <n>                           register <name> -> message <n>
//   lock <name>         -> locked (blocks)                   trylock <name>  -> trylock <0|1>
//   unlock <name>       -> unlocked                          quit
// Every change of a window's text prints "changed <hwnd> <describeText(text)>".
// --slow makes WM_SETTEXT sleep first; --echo makes it send "echo:<text>" to HWND first and
// answer 1000 + that send's result; --result makes it answer R.

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "platform/winsys/winsys.h"
#include "tests/winsys/peer_protocol.h"

using namespace korvel::winsys;
using winsys_test::fromHex;
using winsys_test::toHex;

namespace {

int g_slowMs = 0;
HWND g_echo = 0;
LRESULT g_result = 0;

void say(const std::string& line) {
    std::cout << line << std::endl;  // flushed: the test reads line by line
}

LRESULT peerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_SETTEXT) return WindowSystem::defWindowProc(hwnd, msg, wParam, lParam);
    if (g_slowMs > 0) usleep(useconds_t(g_slowMs) * 1000);
    LRESULT echoed = 0;
    if (g_echo)
        echoed = WindowSystem::current()->sendSetText(
            g_echo, std::string("echo:") + reinterpret_cast<const char*>(lParam));
    LRESULT result = WindowSystem::defWindowProc(hwnd, msg, wParam, lParam);
    if (g_echo) return 1000 + echoed;
    return g_result ? g_result : result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: winsys_peer <runtime folder> [options]\n");
        return 2;
    }
    int windows = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        long value = std::strtol(argv[i + 1], nullptr, 10);
        if (option == "--windows")
            windows = int(value);
        else if (option == "--slow")
            g_slowMs = int(value);
        else if (option == "--echo")
            g_echo = HWND(value);
        else if (option == "--result")
            g_result = LRESULT(value);
    }

    WindowSystem ws(argv[1]);
    WindowSystem::setCurrent(&ws);
    std::string line = "windows";
    for (int i = 0; i < windows; ++i) {
        HWND h = ws.createWindow("PeerEdit", 0, 0, &peerProc);
        ws.setTextChangedHandler(h, [&ws](HWND w) {
            say("changed " + std::to_string(w) + " " + winsys_test::describeText(ws.windowText(w)));
        });
        line += " " + std::to_string(h);
    }
    say(line);

    std::map<std::string, std::unique_ptr<NamedLock>> locks;
    auto lockNamed = [&](const std::string& name) -> NamedLock& {
        auto& slot = locks[name];
        if (!slot) slot = std::make_unique<NamedLock>(ws.runtimeFolder(), name);
        return *slot;
    };

    std::string pending;
    for (;;) {
        pollfd fds[2] = {{0, POLLIN, 0}, {ws.incomingFd(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents & POLLIN) ws.processIncoming();
        if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
        char buf[4096];
        ssize_t n = read(0, buf, sizeof buf);
        if (n <= 0) return 0;  // the test went away
        pending.append(buf, std::size_t(n));
        std::size_t eol;
        while ((eol = pending.find('\n')) != std::string::npos) {
            std::istringstream in(pending.substr(0, eol));
            pending.erase(0, eol + 1);
            std::string cmd, arg, hex;
            in >> cmd >> arg;
            if (cmd == "quit") {
                return 0;
            } else if (cmd == "send") {
                int timeout = 5000;
                in >> hex >> timeout;
                say("sent " + std::to_string(ws.sendSetText(HWND(std::stol(arg)), fromHex(hex), timeout)));
            } else if (cmd == "iswindow") {
                say(std::string("iswindow ") + (ws.isWindow(HWND(std::stol(arg))) ? "1" : "0"));
            } else if (cmd == "pid") {
                say("pid " + std::to_string(ws.windowProcessId(HWND(std::stol(arg)))));
            } else if (cmd == "register") {
                say("message " + std::to_string(ws.registerWindowMessage(arg)));
            } else if (cmd == "lock") {
                lockNamed(arg).lock();
                say("locked");
            } else if (cmd == "trylock") {
                say(std::string("trylock ") + (lockNamed(arg).tryLock() ? "1" : "0"));
            } else if (cmd == "unlock") {
                lockNamed(arg).unlock();
                say("unlocked");
            } else {
                say("unknown " + cmd);
            }
        }
    }
}
