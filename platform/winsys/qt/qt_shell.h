#pragma once
// The shell of winsys shown on a Qt desktop: each notify icon is a QSystemTrayIcon (the
// desktop's StatusNotifierItem host or an XEmbed tray), each shown tooltip window a frameless
// topmost popup of ours. Activations come back as the icons' callback messages, balloon clicks
// as NIN_BALLOONUSERCLICK, and "TaskbarCreated" goes out when a tray (re)appears: on X11 the
// tray's selection owner is watched, so a restarted tray is seen even when it is gone only
// for a moment.
//
// Needs a QApplication. The window system must outlive the QtShell; the QtShell puts itself in
// place in the window system's shell and takes itself away at its end.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <map>
#include <memory>
#include <optional>

#include "platform/winsys/shell.h"

class QSystemTrayIcon;
class QTimer;

namespace korvel::winsys {

class TipPopup;

class QtShell final : public QObject, public QAbstractNativeEventFilter, public TrayHost, public TipPresenter {
    Q_OBJECT
public:
    explicit QtShell(WindowSystem& ws, QObject* parent = nullptr);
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
    QWidget* tipPopup(HWND tip) const;
    // Looks at the tray now instead of at the next tick.
    void checkTray();

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    // What names the tray now: its selection owner on X11, else whether one is there; 0: none.
    unsigned long trayIdentity();
    std::optional<QRect> embeddedGeometry(QSystemTrayIcon* icon);
    void watchTrayWindow();
    void trayWindowGone();

    WindowSystem& ws_;
    std::map<std::pair<HWND, UINT>, QSystemTrayIcon*> icons_;
    std::map<HWND, QPointer<TipPopup>> tips_;
    QTimer* watch_ = nullptr;
    unsigned long tray_ = 0;
    std::uint32_t managerAtom_ = 0, selectionAtom_ = 0;
};

}  // namespace korvel::winsys
