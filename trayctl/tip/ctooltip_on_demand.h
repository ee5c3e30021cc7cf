#pragma once
// cToolTipOnDemand: one tooltip window ("tooltips_class32") with one tracking tool, shown at a
// screen point as a plain tip or a balloon; the balloon tooltip control makes a fresh one for
// every Show. It hears its window's mouse messages and its close timer through the
// subclassing engine.

#include <cstdint>
#include <string>

#include "platform/winsys/shell.h"
#include "trayctl/com/object.h"
#include "trayctl/subclass/msubclass.h"

namespace quillon {

class cToolTipOnDemandEvents {
public:
    virtual void MouseEvents(std::int32_t mouseMessage) = 0;
    virtual void BalloonDestroyed() = 0;
    virtual void BalloonShowed() = 0;

protected:
    ~cToolTipOnDemandEvents() = default;
};

class cToolTipOnDemand final : public ComObject<cToolTipOnDemand, ISubclass> {
public:
    static constexpr std::uintptr_t kCloseTimerId = 998;
    static constexpr UINT kTimerMessage = 275;

    cToolTipOnDemand();
    ~cToolTipOnDemand() override;  // Destroy
    void* findInterface(const GUID& iid) { return iid == IID_ISubclass ? static_cast<ISubclass*>(this) : nullptr; }
    void setEvents(cToolTipOnDemandEvents* events) { events_ = events; }

    std::int32_t Style() const { return style_; }
    void setStyle(std::int32_t style) { style_ = style; }
    std::int32_t IconType() const { return iconType_; }
    void setIconType(std::int32_t type);
    std::int32_t x() const { return x_; }
    void setX(std::int32_t x);
    std::int32_t y() const { return y_; }
    void setY(std::int32_t y);
    HWND ParentHwnd() const { return parent_; }
    void setParentHwnd(HWND parent) { parent_ = parent; }
    std::int32_t ForeColor() const { return foreColor_; }  // translated
    void setForeColor(std::int32_t oleColor);
    std::int32_t BackColor() const { return backColor_; }
    void setBackColor(std::int32_t oleColor);
    const std::string& Title() const { return title_; }
    void setTitle(const std::string& title);
    const std::string& Prompt() const { return prompt_; }
    void setPrompt(const std::string& prompt);
    bool Centered() const { return centered_; }
    void setCentered(bool centered) { centered_ = centered; }

    // Raises the window creation error and the engine's errors.
    void Show(std::int32_t iconType, const std::string& prompt, const std::string& title, std::int32_t timeoutMs);
    void Destroy();

    HWND window() const { return hwnd_; }
    bool closeTimerRunning() const { return timerRunning_; }
    const korvel::winsys::TOOLINFOA& toolRecord() const { return tool_; }

    // ISubclass
    HRESULT get_MsgResponse(std::int32_t* response) override;
    HRESULT put_MsgResponse(std::int32_t) override { return S_OK; }
    HRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void CreateBalloonWindow();
    void MoveBalloon(std::int32_t x, std::int32_t y);
    void StartCloseTimer(std::int32_t periodMs);
    void StopCloseTimer();
    void setToolText(const std::string& text);
    LRESULT send(UINT msg, WPARAM wParam, LPARAM lParam);

    std::int32_t backColor_ = 0;
    std::string title_;
    std::int32_t foreColor_ = 0;
    std::int32_t iconType_ = 0;
    bool centered_ = false;
    std::string prompt_;
    std::int32_t style_ = 0;
    HWND hwnd_ = 0;
    HWND parent_ = 0;
    std::int32_t x_ = 0, y_ = 0;
    korvel::winsys::TOOLINFOA tool_{};
    bool timerRunning_ = false;
    std::uintptr_t timerId_ = 0;
    void* toolText_ = nullptr;  // the tool's text, at a 32-bit address
    cToolTipOnDemandEvents* events_ = nullptr;
};

}  // namespace quillon
