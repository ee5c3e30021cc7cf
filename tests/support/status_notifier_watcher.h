#pragma once
// A desktop's D-Bus tray as far as an icon sees it: org.kde.StatusNotifierWatcher with its one
// method, recording each registration and who sent it. Put on a connection of the test's own
// (on a private bus) with start(); stop() lets the name go, as a panel that ends does.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <vector>

namespace korvel::test {

class StatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
public:
    struct Registration {
        QString service, sender;
    };
    std::vector<Registration> registrations;
    int calls = 0;  // every method call the watcher got

    bool start(QDBusConnection& bus) {
        return bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this, QDBusConnection::ExportAllSlots) &&
               bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    void stop(QDBusConnection& bus) {
        bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service) {
        ++calls;
        registrations.push_back({service, message().service()});
    }
};

}  // namespace korvel::test
