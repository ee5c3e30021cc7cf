#pragma once
// The power port on logind: restart and power off are asked of org.freedesktop.login1 on the
// system bus, never forced and never asking the user; whether they are allowed is logind's
// CanReboot and CanPowerOff. Only the player itself makes one; tests give it a bus of their own.

#include "platform/system/power.h"

#include <QDBusConnection>

namespace korvel::app {

class LogindPower : public sys::PowerPort {
public:
    explicit LogindPower(QDBusConnection bus = QDBusConnection::systemBus());

    // Both answers "yes": allowed without a password ("challenge" would ask for one).
    bool mayShutDown() override;
    void reboot() override;
    void powerOff() override;

private:
    QString ask(const char* method);
    void request(const char* method);
    QDBusConnection bus_;
};

}  // namespace korvel::app
