/*
 * Holds one notify-icon record, changes its fields and sends it to the shell to add, modify or
 * delete the icon. A window handle in the record marks an existing icon; without it the setters
 * only store values. Create attaches this object to messages of the owner window, and WindowProc
 * then turns callbacks, timer ticks and the taskbar message into calls on events_. The balloon and
 * tracking timers share one attachment to the timer message, so their running flags must stay in
 * step with it.
 */
#include "trayctl/tray/ctray_icon.h"

#include <cmath>
#include <cstring>

#include "trayctl/locator/msystem_utils.h"
#include "trayctl/locator/mtray.h"

namespace quillon {

using namespace korvel::winsys;

namespace {

WindowSystem* ws() { return WindowSystem::current(); }

// left + (right - left) / 2, rounded halves to even; error 6 when it does not fit.
std::int32_t middleOf(std::int32_t low, std::int32_t high) {
    // Subtracting in 64 bits keeps the span from wrapping before the check. Edges 10 and 15 give
    // 12.5 and so 12; 11 and 16 give 13.5 and so 14.
    std::int64_t span = std::int64_t(high) - low;
    if (span < INT32_MIN || span > INT32_MAX) raiseRuntime(6);
    double middle = std::nearbyint(double(low) + double(span) / 2.0);
    if (middle < INT32_MIN || middle > INT32_MAX) raiseRuntime(6);
    return std::int32_t(middle);
}

}  // namespace

void putFixedText(char* field, std::size_t length, const std::string& text) {
    std::string s = text;
    // The NUL counts as part of the text: in a field of 8, "abc" takes 4 bytes and 4 spaces
    // follow.
    s += '\0';
    std::size_t n = std::min(length, s.size());
    std::memcpy(field, s.data(), n);
    std::memset(field + n, ' ', length - n);
}

cTrayIcon::cTrayIcon() { mSystemUtils::LoadOSVersion(); }

cTrayIcon::~cTrayIcon() {
    // Nobody is to be called during teardown. Remove may throw, and an exception leaving a
    // destructor would end the program.
    events_ = nullptr;
    try {
        Remove();
    } catch (...) {
    }
}

std::uint32_t cTrayIcon::ChooseRecordSize() {
    std::uint32_t ms = 0, ls = 0;
    if (!mSystemUtils::FixedFileVersion("shell32.dll", ms, ls)) return NOTIFYICONDATAA_V1_SIZE;
    // The major version is the high word: 0x00050032 gives 5 and so the V2 size.
    std::uint32_t major = ms >> 16;
    if (major >= 6) return NOTIFYICONDATAA_V3_SIZE;
    if (major >= 5) return NOTIFYICONDATAA_V2_SIZE;
    return NOTIFYICONDATAA_V1_SIZE;
}

bool cTrayIcon::BalloonTipsSupported() {
    const OSVersionRecord& v = mSystemUtils::osVersion();
    // Platform 1 needs minor version 90 exactly, so 4.10 fails and 4.90 passes.
    return (v.platformId == 2 && v.majorVersion >= 5) ||
           (v.platformId == 1 && v.majorVersion >= 4 && v.minorVersion == 90);
}

// The shell reads only the fields named in uFlags, so callers set the flags before each
// NIM_MODIFY.
void cTrayIcon::send(UINT command) {
    if (WindowSystem* w = ws()) w->shell().notifyIcon(command, &nid_);
}

void cTrayIcon::Create(HWND owner, HICON icon, const std::string& toolTip) {
    if (iconExists()) Remove();
    iconHandle_ = icon;
    owner_ = owner;
    recordSize_ = ChooseRecordSize();
    nid_.cbSize = recordSize_;
    nid_.hIcon = visible_ ? iconHandle_ : 0;
    toolTip_ = toolTip.empty() ? std::string(kApplicationTitle) : toolTip;
    putFixedText(nid_.szTip, sizeof nid_.szTip, toolTip_);
    nid_.hWnd = owner;
    nid_.uID = kIconId;
    // The sum is 1 + 2 + 4 + 16. NIF_STATE is not in it, so the shell ignores dwState and
    // dwStateMask.
    nid_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;  // 23
    nid_.uCallbackMessage = kCallbackMessage;
    nid_.dwState = 2;
    nid_.dwStateMask = 0;
    putFixedText(nid_.szInfo, sizeof nid_.szInfo, "");
    putFixedText(nid_.szInfoTitle, sizeof nid_.szInfoTitle, "");
    nid_.uTimeout = 3;
    nid_.dwInfoFlags = 0;
    if (owner != 0) {
        send(NIM_ADD);  // whether the shell took it is not examined
        MSubclass::AttachMessage(this, owner, kCallbackMessage);
    }
    registerTaskbarCreated();
    if (track_) {
        std::int32_t x = 0, y = 0;
        // Called to fill middleX_ and middleY_; x and y are dropped. If it throws, the timer is
        // not started.
        GetIconMiddle(x, y);
        StartTrackingTimer();
    }
}

void cTrayIcon::registerTaskbarCreated() {
    WindowSystem* w = ws();
    // With no window system there is no window either (a host that has not handed the library
    // one): the owner is refused as the engine refuses any handle that is not a window.
    if (!w) raiseEngine(kErrInvalidWindow);
    // The number survives Remove, so a later Create reuses it. Zero means the registration failed.
    if (taskbarCreated_ == 0) taskbarCreated_ = w->registerWindowMessage("TaskbarCreated");
    if (taskbarCreated_ != 0) MSubclass::AttachMessage(this, owner_, taskbarCreated_);
}

void cTrayIcon::Remove() {
    if (!iconExists()) return;
    // The steps down to NIM_DELETE need the handle still in place: the helpers return at once when
    // hWnd is zero, and the shell finds the icon by hWnd and uID.
    MSubclass::DetachMessage(this, owner_, kCallbackMessage);
    if (taskbarCreated_) MSubclass::DetachMessage(this, owner_, taskbarCreated_);
    StopTrackingTimer();
    BalloonTipClose();
    send(NIM_DELETE);
    nid_.hWnd = 0;
    nid_.uID = 0;
    nid_.uFlags = 0;
    nid_.uCallbackMessage = 0;
    nid_.hIcon = 0;
    putFixedText(nid_.szTip, sizeof nid_.szTip, "");
    putFixedText(nid_.szInfo, sizeof nid_.szInfo, "");
    putFixedText(nid_.szInfoTitle, sizeof nid_.szInfoTitle, "");
    nid_.dwState = nid_.dwStateMask = nid_.uTimeout = nid_.dwInfoFlags = 0;
    iconHandle_ = 0;
    owner_ = 0;
    toolTip_.clear();
}

void cTrayIcon::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (!iconExists()) return;
    nid_.uFlags = NIF_ICON | NIF_TIP;
    // Hiding sends a zero icon handle and leaves the entry with the shell, so messages and timers
    // stay attached.
    nid_.hIcon = visible ? iconHandle_ : 0;
    send(NIM_MODIFY);
}

std::string cTrayIcon::ToolTip() const { return std::string(nid_.szTip, sizeof nid_.szTip); }

void cTrayIcon::setToolTip(const std::string& text) {
    toolTip_ = text;
    putFixedText(nid_.szTip, sizeof nid_.szTip, text);
    if (!iconExists()) return;
    nid_.uFlags = NIF_TIP;
    send(NIM_MODIFY);
}

void cTrayIcon::setIconHandle(HICON icon) {
    iconHandle_ = icon;
    // While hidden the handle is only remembered; setVisible(true) sends it later.
    if (!visible_) return;
    nid_.hIcon = icon;
    if (!iconExists()) return;
    nid_.uFlags = NIF_ICON;
    send(NIM_MODIFY);
}

void cTrayIcon::setTrackIconMovement(bool track) {
    track_ = track;
    if (!iconExists()) return;
    if (track)
        StartTrackingTimer();
    else
        StopTrackingTimer();
}

void cTrayIcon::setIconMovementTrackInterval(std::int32_t ms) {
    // Zero and negative periods become 1, since StartTrackingTimer takes 0 as no timer.
    interval_ = ms <= 0 ? 1 : ms;
    if (iconExists() && track_) {
        // Starting does nothing while the timer runs, so it must stop before the new period can
        // apply.
        StopTrackingTimer();
        StartTrackingTimer();
    } else if (!track_) {
        StopTrackingTimer();
    }
}

void cTrayIcon::BalloonTipShow(std::int32_t iconType, std::string prompt, const std::string& title,
                               std::int32_t timeoutMs) {
    if (!iconExists()) return;
    // An empty info text tells the shell to take a balloon down, so a blank stands in.
    if (prompt.empty()) prompt = " ";
    // This also stops the earlier balloon's timer, which would otherwise close the new balloon at
    // the old time.
    BalloonTipClose();
    if (!BalloonTipsSupported()) return;
    nid_.uFlags = NIF_INFO;
    putFixedText(nid_.szInfo, sizeof nid_.szInfo, prompt);
    putFixedText(nid_.szInfoTitle, sizeof nid_.szInfoTitle, title);
    nid_.dwInfoFlags = std::uint32_t(iconType);
    nid_.uTimeout = 3;
    send(NIM_MODIFY);
    if (timeoutMs > 0) StartBalloonTimer(timeoutMs);
}

void cTrayIcon::BalloonTipClose() {
    if (!iconExists()) return;
    StopBalloonTimer();
    nid_.uFlags = NIF_INFO;
    nid_.dwInfoFlags = 0;
    putFixedText(nid_.szInfoTitle, sizeof nid_.szInfoTitle, "");
    putFixedText(nid_.szInfo, sizeof nid_.szInfo, "");
    send(NIM_MODIFY);
}

void cTrayIcon::StartBalloonTimer(std::int32_t periodMs) {
    if (!iconExists() || balloonRunning_ || periodMs == 0) return;
    balloonId_ = kBalloonTimerId;
    WindowSystem* w = ws();
    if (!w || !w->setTimer(owner_, balloonId_, unsigned(periodMs))) return;
    balloonRunning_ = true;
    // One attachment serves both timers: the first to start attaches, the last to stop detaches.
    // If tracking starts while a balloon timer runs, the message stays attached until both have
    // stopped.
    if (!trackingRunning_) MSubclass::AttachMessage(this, owner_, kTimerMessage);
}

void cTrayIcon::StopBalloonTimer() {
    if (!iconExists() || !balloonRunning_) return;
    if (!trackingRunning_) MSubclass::DetachMessage(this, owner_, kTimerMessage);
    if (WindowSystem* w = ws()) w->killTimer(owner_, balloonId_);
    balloonRunning_ = false;
}

void cTrayIcon::StartTrackingTimer() {
    if (!iconExists() || trackingRunning_ || interval_ == 0) return;
    trackingId_ = kTrackingTimerId;
    WindowSystem* w = ws();
    if (!w || !w->setTimer(owner_, trackingId_, unsigned(interval_))) return;
    trackingRunning_ = true;
    if (!balloonRunning_) MSubclass::AttachMessage(this, owner_, kTimerMessage);
}

void cTrayIcon::StopTrackingTimer() {
    if (!iconExists() || !trackingRunning_) return;
    if (!balloonRunning_) MSubclass::DetachMessage(this, owner_, kTimerMessage);
    if (WindowSystem* w = ws()) w->killTimer(owner_, trackingId_);
    trackingRunning_ = false;
}

RECT cTrayIcon::locateWithMarker() {
    const std::string saved = ToolTip();
    // The icon is found by its tip, which carries the marker during the search. saved is the whole
    // field with NUL and padding, so writing it back restores the same bytes.
    setToolTip(mTray::LocatorMarker());
    RECT r;
    try {
        r = mTray::LocateMarkedIcon();
    } catch (...) {
        setToolTip(saved);
        throw;
    }
    setToolTip(saved);
    return r;
}

void cTrayIcon::GetIconMiddle(std::int32_t& x, std::int32_t& y) {
    RECT r = locateWithMarker();
    // Both middles are worked out before anything is stored, so an overflow leaves the members and
    // the caller's variables untouched.
    std::int32_t mx = middleOf(r.left, r.right);
    std::int32_t my = middleOf(r.top, r.bottom);
    middleX_ = x = mx;
    middleY_ = y = my;
}

void cTrayIcon::GetIconRect(std::int32_t& left, std::int32_t& right, std::int32_t& top, std::int32_t& bottom) {
    RECT r = locateWithMarker();
    left = r.left;
    right = r.right;
    top = r.top;
    bottom = r.bottom;
}

HWND cTrayIcon::SysTrayHWnd() const { return mTray::FindTrayToolbar(); }

std::string cTrayIcon::CommonControlsVersion() const { return mSystemUtils::FileVersionText("COMCTL32.DLL"); }

void cTrayIcon::RecreateIcon() {
    // Create calls Remove, which clears these three members. It takes the tip by reference, so
    // passing toolTip_ itself would hand it an emptied string.
    const HWND owner = owner_;
    const HICON icon = iconHandle_;
    const std::string tip = toolTip_;
    Create(owner, icon, tip);
}

HRESULT cTrayIcon::get_MsgResponse(std::int32_t* response) {
    if (!response) return E_POINTER;
    const UINT msg = MSubclass::CurrentMessage();
    const bool ours = (msg >= 512 && msg <= 521) || (msg >= 1024 && msg <= 1029) || msg == kTimerMessage ||
                      (taskbarCreated_ != 0 && msg == taskbarCreated_);
    *response = ours ? mrConsume : mrPreProcess;
    return S_OK;
}

HRESULT cTrayIcon::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (result) *result = 0;
    LRESULT value = 0;
    try {
        if (msg == kTimerMessage) {
            // The stored ids are zero until a timer first starts, so the wParam test keeps a timer
            // with id 0 from matching.
            if (hwnd == owner_ && wParam != 0 && std::uintptr_t(wParam) == balloonId_) {
                BalloonTipClose();
            } else if (hwnd == owner_ && wParam != 0 && std::uintptr_t(wParam) == trackingId_) {
                std::int32_t x = 0, y = 0;
                GetIconMiddle(x, y);
                // The reported position starts at 0, 0. A middle of 112, 8 fires on the first
                // tick, and later ticks stay silent until it changes.
                if (middleX_ != reportedX_ || middleY_ != reportedY_) {
                    reportedX_ = middleX_;
                    reportedY_ = middleY_;
                    if (events_) events_->TrayIconMoved(reportedX_, reportedY_);
                }
            } else {
                value = MSubclass::CallOldWindowProc(hwnd, msg, wParam, lParam);
            }
        } else if (msg == kCallbackMessage && hwnd == owner_) {
            if (lParam >= 513 && lParam <= 521) {
                // The timer stops before the event, because a handler may show a new balloon whose
                // timer must keep running.
                StopBalloonTimer();
                if (events_) events_->TrayMouseEvent(std::int32_t(lParam));
            } else if (lParam >= 1024 && lParam <= 1025) {
                if (events_) events_->TrayKeyEvent(std::int32_t(lParam));
            } else if (lParam >= 1026 && lParam <= 1027) {
                if (events_) events_->BalloonClick(std::int32_t(lParam));
            } else if (lParam >= 1028 && lParam <= 1029) {
                StopBalloonTimer();
                if (events_) events_->BalloonClick(std::int32_t(lParam));
            } else {
                value = MSubclass::CallOldWindowProc(hwnd, msg, wParam, lParam);
            }
        } else if (taskbarCreated_ != 0 && msg == taskbarCreated_) {
            // A new taskbar does not know the icon, so it is added again before the listener is
            // told.
            RecreateIcon();
            if (events_) events_->TaskBarRecreated();
        } else {
            value = MSubclass::CallOldWindowProc(hwnd, msg, wParam, lParam);
        }
    } catch (...) {
        // A window procedure has nobody to raise to: what was set so far is the answer.
    }
    if (result) *result = value;
    return S_OK;
}

}  // namespace quillon
