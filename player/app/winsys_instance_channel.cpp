#include "player/app/winsys_instance_channel.h"

namespace korvel::app {

namespace {
// A running player that is busy (probing a file) still answers; one that hangs longer than
// this is treated as gone, so a new start is never stuck behind it.
constexpr int kHandOverTimeoutMs = 30000;
}  // namespace

WinsysInstanceChannel::WinsysInstanceChannel(winsys::WindowSystem& ws,
                                             std::function<void(const std::string&)> onCommandText)
    : ws_(ws), lock_(ws.runtimeFolder(), "LindqvarKorvel") {
    txtCommand_ = ws_.createWindow("Edit");
    txtCheckInstance_ = ws_.createWindow("Edit");
    ws_.setTextChangedHandler(txtCommand_, [this, onCommandText = std::move(onCommandText)](winsys::HWND hwnd) {
        onCommandText(ws_.windowText(hwnd));
    });
}

WinsysInstanceChannel::~WinsysInstanceChannel() {
    ws_.destroyWindow(txtCommand_);
    ws_.destroyWindow(txtCheckInstance_);
}

// A window system of this process alone reaches no other player; the recorded handles may even
// look like its own.
bool WinsysInstanceChannel::isWindow(std::int32_t handle) const {
    return ws_.shared() && handle > 0 && ws_.isWindow(handle);
}

std::intptr_t WinsysInstanceChannel::sendText(std::int32_t handle, const std::string& text) {
    if (!ws_.shared() || handle <= 0) return 0;
    return ws_.sendSetText(handle, text, kHandOverTimeoutMs);
}

void WinsysInstanceChannel::clearCommandText() {
    ws_.sendMessage(txtCommand_, winsys::WM_SETTEXT, 0, reinterpret_cast<winsys::LPARAM>(""));
}

}  // namespace korvel::app
