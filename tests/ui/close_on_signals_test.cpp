// SIGTERM and SIGINT: taken up by the event loop, they close the window the normal way; while
// the start is still busy before the loop runs, the process ends within the grace instead of
// keeping the signal waiting.

#include "player/ui/unix_signals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace korvel::ui {
namespace {

using namespace std::chrono_literals;

// A window that ends the process with status 0 when it is closed.
class Window : public QWidget {
protected:
    void closeEvent(QCloseEvent*) override { ::_exit(0); }
};

// The child's wait status: it sends itself SIGTERM, then either spins without an event loop for
// ten seconds (exit status 3) or runs the loop (status 4 after ten seconds).
int SignalInChild(bool busy) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int argc = 1;
        char name[] = "close_on_signals_test";
        char* argv[] = {name, nullptr};
        QApplication app(argc, argv);
        Window window;
        CloseOnSignals closeOnSignals(&window);
        ::raise(SIGTERM);
        if (busy) {
            const auto end = std::chrono::steady_clock::now() + 10s;
            while (std::chrono::steady_clock::now() < end) {
            }
            ::_exit(3);
        }
        QTimer::singleShot(10000, [] { ::_exit(4); });
        app.exec();
        ::_exit(5);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST(CloseOnSignals, TheEventLoopClosesTheWindow) {
    const int status = SignalInChild(false);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CloseOnSignals, ABusyStartEndsAsTheSignalsDefaultWould) {
    const int status = SignalInChild(true);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace korvel::ui
