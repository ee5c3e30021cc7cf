#include "player/app/screen_saver_inhibitor.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

#include <array>

Q_LOGGING_CATEGORY(lcScreenSaver, "korvel.screensaver", QtInfoMsg)

namespace korvel::app {

namespace {
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// The path of the freedesktop draft first, then the older one some desktops serve alone.
const std::array<QString, 2> kPaths = {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")};
const QString kApplication = QStringLiteral("Korvel");
constexpr int kAnswerMs = 3000;
constexpr int kLastAnswerMs = 500;  // how long the end of the player waits at most

// Errors that say the service is not at this path.
bool WrongPath(const QDBusError& error) {
    return error.type() == QDBusError::UnknownObject || error.type() == QDBusError::UnknownMethod ||
           error.type() == QDBusError::UnknownInterface;
}

QDBusMessage Call(int path, const char* method) {
    return QDBusMessage::createMethodCall(kService, kPaths[static_cast<std::size_t>(path)], kInterface,
                                          QString::fromLatin1(method));
}
}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus) : bus_(std::move(bus)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    // No answer may reach the inhibitor once it goes.
    for (QObject* watcher : context_.children()) watcher->disconnect(&context_);
    if (cookie_) {
        QDBusMessage call = Call(path_, "UnInhibit");
        call << *cookie_;
        bus_.call(call, QDBus::Block, kLastAnswerMs);
    } else if (givingBack_ > 0) {
        // Messages leave a connection in order: once the bus answers this one, the UnInhibit
        // sent before it has left the player too.
        bus_.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                 QStringLiteral("/org/freedesktop/DBus"),
                                                 QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
                  QDBus::Block, kLastAnswerMs);
    }
}

void ScreenSaverInhibitor::logOnce(const QString& why) {
    if (logged_) return;
    logged_ = true;
    qCInfo(lcScreenSaver).noquote() << "the screen saver cannot be held off:" << why;
}

void ScreenSaverInhibitor::inhibit(const std::string& reason) {
    wanted_ = true;
    reason_ = QString::fromStdString(reason);
    if (cookie_ || asking_) return;
    if (!bus_.isConnected()) {
        logOnce(QStringLiteral("no session bus"));
        return;
    }
    ask(path_ >= 0 ? path_ : 0);
}

void ScreenSaverInhibitor::ask(int path) {
    QDBusMessage call = Call(path, "Inhibit");
    call << kApplication << reason_;
    asking_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kAnswerMs), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_, [this, watcher, path] {
        watcher->deleteLater();
        asking_ = false;
        const QDBusPendingReply<std::uint32_t> reply = *watcher;
        if (reply.isError()) {
            const bool another = path_ < 0 && WrongPath(reply.error()) && path + 1 < static_cast<int>(kPaths.size());
            if (another && wanted_) ask(path + 1);
            if (!another) logOnce(reply.error().name() + QStringLiteral(": ") + reply.error().message());
            return;
        }
        path_ = path;
        cookie_ = reply.value();
        qCDebug(lcScreenSaver) << "held off with cookie" << *cookie_;
        // Released while the answer was on its way: given back at once.
        if (!wanted_) giveBack();
    });
}

void ScreenSaverInhibitor::release() {
    wanted_ = false;
    if (cookie_) giveBack();
}

void ScreenSaverInhibitor::giveBack() {
    QDBusMessage call = Call(path_, "UnInhibit");
    call << *cookie_;
    cookie_.reset();
    ++givingBack_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kAnswerMs), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_, [this, watcher] {
        watcher->deleteLater();
        --givingBack_;
        if (watcher->isError())
            qCInfo(lcScreenSaver).noquote() << "the screen saver's inhibit could not be given back:"
                                            << watcher->error().message();
    });
}

}  // namespace korvel::app
