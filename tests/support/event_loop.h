#pragma once
// The event loop of a test without windows: one application object for the test program, and
// waits that keep events flowing (answers of worker threads arrive through it).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

namespace korvel::test {

// The test program's application object, made on first use.
inline QCoreApplication& CoreApp() {
    static int argc = 1;
    static char name[] = "korvel-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Processes events until done holds or ms have passed; whether done holds.
inline bool SpinUntil(const std::function<bool()>& done, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

}  // namespace korvel::test
