#pragma once
// The shell of winsys shown on a Qt desktop: each notify icon is a StatusNotifierItem of ours
// while the session bus has a StatusNotifierWatcher (the D-Bus tray of KDE Plasma and most
// current panels), else a QSystemTrayIcon in the X tray; each shown tooltip window is a
// frameless topmost popup of ours. Activations come back as the icons' callback messages,
// balloon clicks as NIN_BALLOONUSERCLICK, and "TaskbarCreated" goes out when a tray
// (re)appears. Nothing is polled: the bus tells when the watcher's name changes owner, and on
// X11 the tray's selection owner is watched, so a restarted tray is seen even when it is gone
// only for a moment.
//
// Needs a QApplication. The window system must outlive the QtShell; the QtShell puts itself in
// place in the window system's shell and takes itself away at its end.

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <map>
#include <memory>
#include <optional>

#include "platform/winsys/shell.h"

class QSystemTrayIcon;
class QDBusServiceWatcher;

namespace korvel::winsys {

class TipPopup;
class StatusNotifierItem;

class QtShell final : public QObject, public QAbstractNativeEventFilter, public TrayHost, public TipPresenter {
    Q_OBJECT
public:
    // bus: the one session connection of the program, where the watcher is looked for and the
    // icons are served.
    explicit QtShell(WindowSystem& ws, QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~QtShell() override;

    // TrayHost
    bool available() override;
    void showIcon(const NotifyIconView& icon) override;
    void removeIcon(HWND owner, UINT id) override;
    void showBalloon(const NotifyIconView& icon) override;
    std::optional<RECT> iconGeometry(HWND owner, UINT id) override;

    // TipPresenter
    void showTip(HWND tip, const TipView& view) override;
    void hideTip(HWND tip) override;

    // For tests: the shown tray icon and tip popup of a window (nullptr when none).
    QSystemTrayIcon* trayIcon(HWND owner, UINT id) const;
    StatusNotifierItem* statusNotifierItem(HWND owner, UINT id) const;
    QWidget* tipPopup(HWND tip) const;
    // Looks at the X tray now.
    void checkTray();

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private Q_SLOTS:
    // A balloon shown on the bus was clicked.
    void notificationAction(uint id, const QString& action);

private:
    // The X tray's selection owner; 0: none.
    unsigned long trayIdentity();
    // Tells the shell when the tray shown (the watcher, else the X tray) changed.
    void reconsider();
    void activated(HWND owner, UINT id, int why);
    void showOnBus(const NotifyIconView& view);
    void notifyOnBus(const NotifyIconView& view);
    std::optional<QRect> embeddedGeometry(QSystemTrayIcon* icon);
    void watchTrayWindow();
    void trayWindowGone();

    WindowSystem& ws_;
    std::map<std::pair<HWND, UINT>, QSystemTrayIcon*> icons_;
    std::map<std::pair<HWND, UINT>, StatusNotifierItem*> items_;
    std::map<uint, std::pair<HWND, UINT>> notifications_;  // balloons on the bus, by their id
    std::map<HWND, QPointer<TipPopup>> tips_;
    QDBusConnection bus_;
    QString watcher_;  // the unique name owning the StatusNotifierWatcher name; empty: none
    QString shown_;    // the tray the shell was last told about; empty: none
    unsigned long tray_ = 0;
    std::uint32_t managerAtom_ = 0, selectionAtom_ = 0;
};

}  // namespace korvel::winsys
