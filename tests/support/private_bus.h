#pragma once
// A session bus of the test's own: a dbus-daemon child listening on a socket in a temporary
// folder, ended by its process id. No test reaches the user's session bus.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <signal.h>
#include <filesystem>

namespace korvel::test {

class PrivateBus {
public:
    explicit PrivateBus(const std::filesystem::path& folder) {
        const QString socket = QString::fromStdString((folder / "bus").string());
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                              QStringLiteral("--address=unix:path=") + socket,
                              QStringLiteral("--print-address=1")});
        daemon_.start();
        if (!daemon_.waitForStarted(10000)) return;
        // The daemon prints its address once it listens.
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        if (daemon_.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(daemon_.processId()), SIGTERM);
        if (!daemon_.waitForFinished(10000)) {
            ::kill(static_cast<pid_t>(daemon_.processId()), SIGKILL);
            daemon_.waitForFinished(10000);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    const QString& address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

}  // namespace korvel::test
