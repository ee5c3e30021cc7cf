/*
 * Puts one tooltip window on screen and tears it down again, driven by stored settings and by
 * messages sent to the window. Show creates the window, registers this object for its mouse
 * messages, starts a close timer if asked and then reports BalloonShowed. Registered messages come
 * back through WindowProc, which forwards mouse messages to the event receiver and answers the
 * timer by calling Destroy. The rest hangs on hwnd_: while it is 0, setters only keep their value
 * for the next window.
 */
#include "trayctl/tip/ctooltip_on_demand.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/winsys/low_memory.h"
#include "trayctl/locator/msystem_utils.h"

namespace quillon {

using namespace korvel::winsys;

namespace {

WindowSystem* ws() { return WindowSystem::current(); }

constexpr UINT kFirstMouse = 512, kLastMouse = 521;

}  // namespace

cToolTipOnDemand::cToolTipOnDemand() {
    // The common controls are part of winsys here: nothing to initialise.
    setStyle(1);
    // Same value as the control's kInfoBackground; with no window yet, this only stores the
    // translated colour.
    setBackColor(std::int32_t(0x80000018u));
    setForeColor(0);
}

cToolTipOnDemand::~cToolTipOnDemand() {
    // Cleared first, so that destroying the window from here calls no receiver.
    events_ = nullptr;
    try {
        Destroy();
    } catch (...) {
    }
    // Freed only after the window is destroyed, because the tool record given to that window
    // points at this text.
    if (toolText_) freeLow(toolText_);
}

LRESULT cToolTipOnDemand::send(UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowSystem* w = ws();
    return w && hwnd_ ? w->sendMessage(hwnd_, msg, wParam, lParam) : 0;
}

// Replaces the buffer that tool_ points to. lpszText holds a 32-bit address, so the text is copied
// into low memory; "abc" takes 4 bytes with its terminator. Empty text or a failed allocation
// leaves lpszText at 0.
void cToolTipOnDemand::setToolText(const std::string& text) {
    if (toolText_) freeLow(std::exchange(toolText_, nullptr));
    tool_.lpszText = 0;
    if (text.empty()) return;
    toolText_ = allocateLow(text.size() + 1);
    if (!toolText_) return;
    std::memcpy(toolText_, text.c_str(), text.size() + 1);
    tool_.lpszText = lowAddress(toolText_);
}

void cToolTipOnDemand::setIconType(std::int32_t type) {
    iconType_ = type;
    if (hwnd_ && !title_.empty() && iconType_ != 0) send(TTM_SETTITLEA, WPARAM(iconType_), LPARAM(title_.c_str()));
}

void cToolTipOnDemand::setTitle(const std::string& title) {
    title_ = title;
    if (hwnd_ && !title_.empty() && iconType_ != 0) send(TTM_SETTITLEA, WPARAM(iconType_), LPARAM(title_.c_str()));
}

void cToolTipOnDemand::setX(std::int32_t x) {
    x_ = x;
    MoveBalloon(x_, y_);
}

void cToolTipOnDemand::setY(std::int32_t y) {
    y_ = y;
    MoveBalloon(x_, y_);
}

void cToolTipOnDemand::setForeColor(std::int32_t oleColor) {
    foreColor_ = mSystemUtils::TranslateColor(oleColor);
    if (hwnd_) send(TTM_SETTIPTEXTCOLOR, WPARAM(foreColor_), 0);
}

void cToolTipOnDemand::setBackColor(std::int32_t oleColor) {
    backColor_ = mSystemUtils::TranslateColor(oleColor);
    if (hwnd_) send(TTM_SETTIPBKCOLOR, WPARAM(backColor_), 0);
}

void cToolTipOnDemand::setPrompt(const std::string& prompt) {
    prompt_ = prompt;
    setToolText(prompt_);
    if (hwnd_) send(TTM_UPDATETIPTEXTA, 0, LPARAM(&tool_));
}

void cToolTipOnDemand::Show(std::int32_t iconType, const std::string& prompt, const std::string& title,
                            std::int32_t timeoutMs) {
    iconType_ = iconType;
    if (!prompt.empty()) {
        prompt_ = prompt;
        setToolText(prompt_);
    }
    if (!title.empty()) title_ = title;
    CreateBalloonWindow();
    if (!hwnd_) return;
    // Makes ten registrations, 512 to 521. Destroy must detach the same range, because the engine
    // keeps raw client addresses.
    for (UINT m = kFirstMouse; m <= kLastMouse; ++m) MSubclass::AttachMessage(this, hwnd_, m);
    if (timeoutMs > 0) StartCloseTimer(timeoutMs);
    if (events_) events_->BalloonShowed();
}

void cToolTipOnDemand::CreateBalloonWindow() {
    Destroy();
    std::uint32_t style = TTS_ALWAYSTIP | TTS_NOPREFIX;
    if (style_ == 1) style |= TTS_BALLOON;
    WindowSystem* w = ws();
    hwnd_ = w ? w->createWindow(TOOLTIPS_CLASS, parent_, style) : 0;
    if (!hwnd_) {
        // The window system's own reason (a parent that is no window, or one of another
        // process, which cannot hold a window of ours).
        const int code = w ? w->lastError() : EINVAL;
        throw ComError{runtimeError(code), kApplicationTitle, mSystemUtils::SystemErrorText(code)};
    }
    tool_.cbSize = sizeof(TOOLINFOA);
    tool_.uFlags = TTF_IDISHWND | TTF_TRACK | (centered_ ? TTF_CENTERTIP : 0);
    tool_.hwnd = parent_;
    tool_.uId = std::uint32_t(parent_);
    tool_.hinst = std::uint32_t(moduleInstance());
    tool_.rect = RECT{};
    if (parent_ != 0) w->getClientRect(parent_, tool_.rect);
    setToolText(prompt_);
    send(TTM_ADDTOOLA, 0, LPARAM(&tool_));
    if (!title_.empty() || iconType_ != 0) send(TTM_SETTITLEA, WPARAM(iconType_), LPARAM(title_.c_str()));
    if (foreColor_ != 0) send(TTM_SETTIPTEXTCOLOR, WPARAM(foreColor_), 0);
    if (backColor_ != 0) send(TTM_SETTIPBKCOLOR, WPARAM(backColor_), 0);
    // Comes after text, title and colours because it also activates the tip, which then appears
    // with them already set.
    MoveBalloon(x_, y_);
    if (parent_ == 0) w->setWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// For x from 0 to 65535, y lands in the high 16 bits and x in the low ones: x 100 and y 200 give
// 200 * 65536 + 100 = 13107300. The sum is done in 64 bits, so a result that does not fit 32 bits,
// such as y 32768 with x 0, raises error 6 and does not wrap.
void cToolTipOnDemand::MoveBalloon(std::int32_t x, std::int32_t y) {
    if (!hwnd_) return;
    const std::int64_t packed = std::int64_t(y) * 65536 + x;
    if (packed < INT32_MIN || packed > INT32_MAX) raiseRuntime(6);
    send(TTM_TRACKPOSITION, 0, LPARAM(std::int32_t(packed)));
    send(TTM_TRACKACTIVATE, WPARAM(-1), LPARAM(&tool_));
}

void cToolTipOnDemand::StartCloseTimer(std::int32_t periodMs) {
    if (timerRunning_ || periodMs == 0 || !hwnd_) return;
    timerId_ = kCloseTimerId;
    WindowSystem* w = ws();
    if (!w || !w->setTimer(hwnd_, timerId_, unsigned(periodMs))) return;
    // Set before attaching, so that if AttachMessage throws, StopCloseTimer still kills the timer.
    timerRunning_ = true;
    MSubclass::AttachMessage(this, hwnd_, kTimerMessage);
}

void cToolTipOnDemand::StopCloseTimer() {
    if (!timerRunning_) return;
    MSubclass::DetachMessage(this, hwnd_, kTimerMessage);
    if (WindowSystem* w = ws()) w->killTimer(hwnd_, timerId_);
    timerRunning_ = false;
}

void cToolTipOnDemand::Destroy() {
    // Must run while hwnd_ is still valid, since detaching and killing the timer both need it.
    StopCloseTimer();
    if (!hwnd_) return;
    for (UINT m = kFirstMouse; m <= kLastMouse; ++m) MSubclass::DetachMessage(this, hwnd_, m);
    if (WindowSystem* w = ws()) w->destroyWindow(hwnd_);
    // Cleared before the event, so a receiver that calls Destroy again finds no window and gets no
    // second event.
    hwnd_ = 0;
    if (events_) events_->BalloonDestroyed();
}

HRESULT cToolTipOnDemand::get_MsgResponse(std::int32_t* response) {
    if (!response) return E_POINTER;
    const UINT msg = MSubclass::CurrentMessage();
    *response = (msg == kTimerMessage || (msg >= kFirstMouse && msg <= kLastMouse)) ? mrConsume : mrPreProcess;
    return S_OK;
}

HRESULT cToolTipOnDemand::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (result) *result = 0;
    // No exception may leave through this HRESULT interface, so a failure in a handler still ends
    // in S_OK.
    try {
        if (hwnd == hwnd_ && hwnd_ != 0) {
            if (msg == kTimerMessage)
                Destroy();
            else if (events_)
                events_->MouseEvents(std::int32_t(msg));
        } else if (result) {
            *result = MSubclass::CallOldWindowProc(hwnd, msg, wParam, lParam);
        }
    } catch (...) {
    }
    return S_OK;
}

}  // namespace quillon
