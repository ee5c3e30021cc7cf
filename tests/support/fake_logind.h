#pragma once
// A logind of the test's own: answers the power calls on a private bus and remembers them, so
// that no test ever reaches the system's logind.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <mutex>
#include <thread>

namespace korvel::test {

// Answers logind's calls and remembers them, on a thread of its own: the player's side blocks
// while it waits for an answer.
class FakeLogind : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        std::lock_guard lock(mutex);
        QString call = message.interface() + QLatin1Char('.') + message.member();
        for (const QVariant& argument : message.arguments()) call += QLatin1Char(' ') + argument.toString();
        calls << call;
        if (message.member() == QLatin1String("CanReboot")) connection.send(message.createReply(canReboot));
        else if (message.member() == QLatin1String("CanPowerOff")) connection.send(message.createReply(canPowerOff));
        else connection.send(message.createReply());
        return true;
    }
    QStringList seen() {
        std::lock_guard lock(mutex);
        return calls;
    }
    std::mutex mutex;
    QStringList calls;
    QString canReboot = QStringLiteral("yes");
    QString canPowerOff = QStringLiteral("yes");
};

// The fake registered as org.freedesktop.login1 on the bus at address, answering from a thread
// of its own.
class FakeLogindService {
public:
    explicit FakeLogindService(const QString& address)
        : service_(QDBusConnection::connectToBus(address, QStringLiteral("logind"))) {
        registered_ = service_.registerService(QStringLiteral("org.freedesktop.login1"));
        thread_.start();
        logind.moveToThread(&thread_);
        registered_ = registered_ && service_.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &logind);
    }
    ~FakeLogindService() {
        service_.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        QThread* home = QThread::currentThread();
        QMetaObject::invokeMethod(&logind, [this, home] { logind.moveToThread(home); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    }
    bool registered() const { return registered_; }
    // Waits up to five seconds for the call.
    bool arrived(const QString& call) {
        for (int i = 0; i < 250; ++i) {
            if (logind.seen().contains(call)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    int count(const QString& call) { return static_cast<int>(logind.seen().count(call)); }

    FakeLogind logind;

private:
    QDBusConnection service_;
    QThread thread_;
    bool registered_ = false;
};

}  // namespace korvel::test
