#pragma once
// The single-instance channel on the window-message layer: two hidden text boxes, the set-text
// hand-over between processes and the named lock "LindqvarKorvel". On a window system of this
// process alone it reaches no other player: every start runs on its own.

#include "platform/winsys/winsys.h"
#include "player/core/single_instance.h"

#include <functional>

namespace korvel::app {

class WinsysInstanceChannel : public core::InstanceChannel {
public:
    // onCommandText: called with txtCommand's new text whenever it changes.
    WinsysInstanceChannel(winsys::WindowSystem& ws, std::function<void(const std::string&)> onCommandText);
    ~WinsysInstanceChannel() override;

    std::int32_t commandBox() const override { return txtCommand_; }
    std::int32_t checkBox() const override { return txtCheckInstance_; }
    bool isWindow(std::int32_t handle) const override;
    std::intptr_t sendText(std::int32_t handle, const std::string& text) override;
    void clearCommandText() override;
    bool lock() override { return ws_.shared() && lock_.lock(); }
    void unlock() override { lock_.unlock(); }

private:
    winsys::WindowSystem& ws_;
    winsys::NamedLock lock_;
    winsys::HWND txtCommand_ = 0;
    winsys::HWND txtCheckInstance_ = 0;
};

}  // namespace korvel::app
