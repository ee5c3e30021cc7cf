#include "player/ui/unix_signals.h"

#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvel::ui {

namespace {
int signalPipe[2] = {-1, -1};

// How long the event loop has to take up a signal before the process ends without it.
constexpr unsigned kGraceSeconds = 1;

extern "C" void onSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here; the event loop does the rest. Should the loop be busy
    // (a long step of start-up, before the loop runs), the deadline ends the process instead.
    [[maybe_unused]] auto n = ::write(signalPipe[1], &byte, 1);
    ::alarm(kGraceSeconds);
}

// The signal was not taken up in time: end as an unhandled SIGTERM would, writing nothing.
extern "C" void onDeadline(int) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGTERM, &fallback, nullptr);
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    ::pthread_sigmask(SIG_UNBLOCK, &terminate, nullptr);
    ::raise(SIGTERM);
    ::_exit(128 + SIGTERM);
}
}  // namespace

CloseOnSignals::CloseOnSignals(QWidget* window) : QObject(window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, window, [window] {
        ::alarm(0);
        char buffer[16];
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        window->close();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    struct sigaction deadline {};
    deadline.sa_handler = onDeadline;
    sigemptyset(&deadline.sa_mask);
    ::sigaction(SIGALRM, &deadline, nullptr);
}

CloseOnSignals::~CloseOnSignals() {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    ::alarm(0);
    std::signal(SIGALRM, SIG_DFL);
    for (int& fd : signalPipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace korvel::ui
