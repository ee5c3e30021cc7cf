#pragma once
// cTrayIcon: one icon in the notification area, owned by the tray icon control. It talks to
// the shell with the notify-icon record, hears the icon's callback message, "TaskbarCreated"
// and its two timers on the owner window through the subclassing engine, and turns them into
// events. It creates no window of its own.

#include <cstdint>
#include <string>

#include "platform/winsys/shell.h"
#include "trayctl/com/object.h"
#include "trayctl/subclass/msubclass.h"

namespace quillon {

using korvel::winsys::HICON;

class cTrayIconEvents {
public:
    virtual void TrayMouseEvent(std::int32_t mouseMessage) = 0;
    virtual void TrayKeyEvent(std::int32_t keyMessage) = 0;
    virtual void TrayIconMoved(std::int32_t x, std::int32_t y) = 0;
    virtual void BalloonClick(std::int32_t clickType) = 0;
    virtual void TaskBarRecreated() = 0;

protected:
    ~cTrayIconEvents() = default;
};

class cTrayIcon final : public ComObject<cTrayIcon, ISubclass> {
public:
    static constexpr std::uint32_t kIconId = 999;
    static constexpr UINT kCallbackMessage = 1025;  // WM_USER + 1
    static constexpr UINT kTimerMessage = 275;
    static constexpr std::uintptr_t kTrackingTimerId = 998;
    static constexpr std::uintptr_t kBalloonTimerId = 999;

    cTrayIcon();  // Visible, and the OS version record loaded
    ~cTrayIcon() override;  // Remove
    void* findInterface(const GUID& iid) { return iid == IID_ISubclass ? static_cast<ISubclass*>(this) : nullptr; }

    // The control that hears the events (nullptr: nobody); it must take itself away before it goes.
    void setEvents(cTrayIconEvents* events) { events_ = events; }

    // These raise (throw ComError) as the subclassing engine does.
    void Create(HWND owner, HICON icon, const std::string& toolTip);
    void Remove();

    bool Visible() const { return visible_; }
    void setVisible(bool visible);
    std::string ToolTip() const;  // the record's tip field: the text, its NUL and the padding
    void setToolTip(const std::string& text);
    HICON IconHandle() const { return iconHandle_; }
    void setIconHandle(HICON icon);
    bool TrackIconMovement() const { return track_; }
    void setTrackIconMovement(bool track);
    std::int32_t IconMovementTrackInterval() const { return interval_; }
    void setIconMovementTrackInterval(std::int32_t ms);

    void BalloonTipShow(std::int32_t iconType, std::string prompt, const std::string& title, std::int32_t timeoutMs);
    void BalloonTipClose();
    void GetIconMiddle(std::int32_t& x, std::int32_t& y);
    void GetIconRect(std::int32_t& left, std::int32_t& right, std::int32_t& top, std::int32_t& bottom);
    HWND SysTrayHWnd() const;
    std::string CommonControlsVersion() const;

    // The record as sent to the shell.
    const korvel::winsys::NOTIFYICONDATAA& record() const { return nid_; }
    bool balloonTimerRunning() const { return balloonRunning_; }

    static std::uint32_t ChooseRecordSize();
    static bool BalloonTipsSupported();

    // ISubclass
    HRESULT get_MsgResponse(std::int32_t* response) override;
    HRESULT put_MsgResponse(std::int32_t) override { return S_OK; }
    HRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    bool iconExists() const { return nid_.hWnd > 0; }
    void send(UINT command);
    void registerTaskbarCreated();
    void RecreateIcon();
    void StartBalloonTimer(std::int32_t periodMs);
    void StopBalloonTimer();
    void StartTrackingTimer();
    void StopTrackingTimer();
    korvel::winsys::RECT locateWithMarker();

    UINT taskbarCreated_ = 0;
    bool balloonRunning_ = false;
    bool visible_ = true;
    HICON iconHandle_ = 0;
    std::string toolTip_;
    HWND owner_ = 0;
    std::uintptr_t trackingId_ = 0;
    bool trackingRunning_ = false;
    std::int32_t middleX_ = 0, middleY_ = 0;
    std::int32_t reportedX_ = 0, reportedY_ = 0;
    bool track_ = false;
    std::int32_t interval_ = 0;
    std::uintptr_t balloonId_ = 0;
    std::uint32_t recordSize_ = 0;
    korvel::winsys::NOTIFYICONDATAA nid_{};
    cTrayIconEvents* events_ = nullptr;
};

// Writes text and one NUL into a fixed-length field, cut to the field, the rest padded with
// spaces.
void putFixedText(char* field, std::size_t length, const std::string& text);

}  // namespace quillon
