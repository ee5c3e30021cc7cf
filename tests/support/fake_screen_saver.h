#pragma once
// A desktop's org.freedesktop.ScreenSaver of the test's own, on a bus of the test's own: it hands
// out cookies for Inhibit, takes them back with UnInhibit and records every call. It answers on a
// thread of its own, so a test may block in calls of its own meanwhile; with answers held, the
// Inhibit answers wait until the test lets them go.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace korvel::test {

class FakeScreenSaver {
public:
    // Serves the interface at each of paths.
    FakeScreenSaver(const QString& busAddress, const QStringList& paths)
        : name_(QStringLiteral("screensaver-%1").arg(++instances())),
          connection_(QDBusConnection::connectToBus(busAddress, name_)) {
        thread_.start();
        registered_ = connection_.isConnected() && connection_.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
        for (const QString& path : paths) {
            auto object = std::make_unique<Object>(*this, path);
            object->moveToThread(&thread_);
            registered_ = registered_ && connection_.registerVirtualObject(path, object.get());
            objects_.push_back(std::move(object));
        }
    }
    ~FakeScreenSaver() {
        for (auto& object : objects_) {
            connection_.unregisterObject(object->path);
            object.release()->deleteLater();  // in its own thread, as that thread ends
        }
        QDBusConnection::disconnectFromBus(name_);
        thread_.quit();
        thread_.wait();
    }
    FakeScreenSaver(const FakeScreenSaver&) = delete;
    FakeScreenSaver& operator=(const FakeScreenSaver&) = delete;

    bool registered() const { return registered_; }

    // "Inhibit <application> <reason>", "UnInhibit <cookie>", and "UnInhibit <cookie> unknown"
    // for a cookie it did not hand out or has taken back.
    QStringList calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Inhibits handed out and not taken back.
    int held() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(cookies_.size());
    }
    // Inhibit answers wait while held; letting them go sends those that waited.
    void holdAnswers(bool hold) {
        std::vector<QDBusMessage> waiting;
        {
            std::lock_guard lock(mutex_);
            holdAnswers_ = hold;
            if (!hold) waiting.swap(waiting_);
        }
        for (const QDBusMessage& message : waiting) answer(message);
    }
    int waitingAnswers() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(waiting_.size());
    }

private:
    struct Object : QDBusVirtualObject {
        Object(FakeScreenSaver& owner, const QString& path) : owner(owner), path(path) {}
        QString introspect(const QString&) const override { return {}; }
        bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override { return owner.handle(message); }
        FakeScreenSaver& owner;
        const QString path;
    };

    static int& instances() {
        static int count = 0;
        return count;
    }

    bool handle(const QDBusMessage& message) {
        if (message.interface() != QLatin1String("org.freedesktop.ScreenSaver")) return false;
        const QVariantList arguments = message.arguments();
        if (message.member() == QLatin1String("Inhibit") && arguments.size() == 2) {
            std::unique_lock lock(mutex_);
            calls_ << QStringLiteral("Inhibit %1 %2").arg(arguments[0].toString(), arguments[1].toString());
            if (holdAnswers_) {
                waiting_.push_back(message);
                return true;
            }
            lock.unlock();
            answer(message);
            return true;
        }
        if (message.member() == QLatin1String("UnInhibit") && arguments.size() == 1) {
            const std::uint32_t cookie = arguments[0].toUInt();
            {
                std::lock_guard lock(mutex_);
                const bool known = cookies_.erase(cookie) == 1;
                calls_ << QStringLiteral("UnInhibit %1").arg(cookie) + (known ? QString() : QStringLiteral(" unknown"));
            }
            connection_.send(message.createReply());
            return true;
        }
        connection_.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        return true;
    }
    void answer(const QDBusMessage& message) {
        std::uint32_t cookie = 0;
        {
            std::lock_guard lock(mutex_);
            cookie = ++lastCookie_;
            cookies_.insert(cookie);
        }
        connection_.send(message.createReply(QVariant::fromValue(cookie)));
    }

    QString name_;
    QDBusConnection connection_;
    QThread thread_;
    std::vector<std::unique_ptr<Object>> objects_;
    bool registered_ = false;
    std::mutex mutex_;
    QStringList calls_;
    std::set<std::uint32_t> cookies_;
    std::uint32_t lastCookie_ = 0;
    bool holdAnswers_ = false;
    std::vector<QDBusMessage> waiting_;
};

}  // namespace korvel::test
