#pragma once
// The screen-saver port on the session bus: org.freedesktop.ScreenSaver's Inhibit and UnInhibit,
// which the desktops (and their screen lockers) honour. Calls never wait on the user interface
// thread: the answer comes back through the event loop. Without a session bus or without the
// service the player says so once in its log and leaves the screen saver alone.

#include "player/core/screen_saver.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace korvel::app {

class ScreenSaverInhibitor : public core::ScreenSaverPort {
public:
    explicit ScreenSaverInhibitor(QDBusConnection bus = QDBusConnection::sessionBus());
    // Gives back an inhibit still held, waiting briefly: the desktop must not keep it.
    ~ScreenSaverInhibitor() override;
    ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
    ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

    void inhibit(const std::string& reason) override;
    void release() override;

    // Whether the desktop holds an inhibit of this player now (its answer has come back).
    bool holding() const { return cookie_.has_value(); }

private:
    void ask(int path);
    void giveBack();
    void logOnce(const QString& why);

    QDBusConnection bus_;
    QObject context_;        // owns the calls' watchers; none outlives the inhibitor
    QString reason_;
    int path_ = -1;          // the object path the service answered on; none until then
    bool wanted_ = false;    // the core wants the inhibit held
    bool asking_ = false;    // an Inhibit call is on its way
    int givingBack_ = 0;     // UnInhibit calls on their way
    std::optional<std::uint32_t> cookie_;
    bool logged_ = false;
};

}  // namespace korvel::app
