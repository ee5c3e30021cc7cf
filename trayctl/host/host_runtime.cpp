#include "trayctl/host/host_runtime.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace quillon {

using korvel::winsys::WindowSystem;

namespace {

int g_holders = 0;
HostRuntime* g_runtime = nullptr;

// The X connection of the process's Qt application; nullptr when it is not on X11.
xcb_connection_t* qtConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Qt ends the process when its platform cannot connect: ask the display first.
bool displayReachable() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool reachable = c && xcb_connection_has_error(c) == 0;
    if (c) xcb_disconnect(c);
    return reachable;
}

}  // namespace

void HostRuntime::hold() { ++g_holders; }

void HostRuntime::release() {
    if (--g_holders > 0) return;
    delete std::exchange(g_runtime, nullptr);
}

HostRuntime* HostRuntime::get(HRESULT& failure) {
    if (g_runtime) {
        failure = g_runtime->thread_ == std::this_thread::get_id() ? S_OK : E_UNEXPECTED;
        return failure == S_OK ? g_runtime : nullptr;
    }
    std::unique_ptr<HostRuntime> runtime(new HostRuntime);
    if (!runtime->start()) {
        failure = E_FAIL;
        return nullptr;
    }
    failure = S_OK;
    return g_runtime = runtime.release();
}

bool HostRuntime::start() {
    thread_ = std::this_thread::get_id();
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        // The process's own: its tray icons and tips need Widgets, X windows the xcb platform.
        if (!qobject_cast<QApplication*>(existing) || existing->thread() != QThread::currentThread()) return false;
    } else {
        if (!displayReachable()) return false;
        app_ = std::make_unique<QApplication>(argc_, argv_);
        QApplication::setQuitOnLastWindowClosed(false);  // a closed balloon ends nothing
    }
    xcb_connection_t* connection = qtConnection();
    if (!connection) {
        app_.reset();
        return false;
    }
    ws_ = WindowSystem::current();
    if (!ws_) {
        std::string refusal;  // a refused runtime folder: this process's windows alone
        ownWs_ = WindowSystem::openOrAlone(refusal);
        ws_ = ownWs_.get();
        WindowSystem::setCurrent(ws_);
        timers_ = std::make_unique<korvel::winsys::QtTimerDriver>();
        ws_->setTimerDriver(timers_.get());
        incoming_ = std::make_unique<korvel::winsys::IncomingWatcher>(*ws_);
    }
    if (!ws_->shell().trayHost()) shell_ = std::make_unique<korvel::winsys::QtShell>(*ws_);
    x11_ = std::make_unique<X11Windows>(*ws_, connection);
    return true;
}

HostRuntime::~HostRuntime() {
    x11_.reset();
    shell_.reset();
    incoming_.reset();
    if (ownWs_) {
        ownWs_->setTimerDriver(nullptr);
        WindowSystem::setCurrent(nullptr);
    }
    timers_.reset();
    ownWs_.reset();
    app_.reset();
}

void HostRuntime::processEvents(int waitMs) {
    if (waitMs <= 0) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace quillon
