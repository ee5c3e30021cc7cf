#pragma once
// SysTray: the control library's TrayIcon control on the player's main window. The library is
// found as any host finds it: its class id looked up in the registry store and the library named
// there loaded. On a fresh install, where nobody registered it yet, the library beside the
// program registers itself through its entry point, as an installer would. The control is
// driven by dispatch number only; its right-button message asks for the File popup. Without the
// library (missing, or failing), the player runs without a tray icon.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/registry/registry_store.h"
#include "platform/winsys/shell.h"
#include "platform/winsys/winsys.h"
#include "player/core/tray_view.h"
#include "trayctl/quillon.h"

namespace korvel::app {

// The library registered for a class: the default value of CLSID\{...}\InprocServer32; empty
// when the class is not registered.
std::string RegisteredServer(registry::RegistryStore& store, const quillon::GUID& clsid);

// The file name the control library has in the program folder.
inline constexpr char kTrayLibraryName[] = "libquillon.so";

// The icon's mouse message that opens the File popup: the right button going down.
inline constexpr std::int32_t kTrayPopupMouseMessage = 516;

class SysTrayHost final : public core::TrayView {
public:
    // programFolder ends in "/". icon: the program's icon; tip: the application title.
    // onRightButton runs when the icon's right button goes down (the File popup opens then).
    SysTrayHost(winsys::WindowSystem& ws, registry::RegistryStore& store, std::string programFolder,
                winsys::IconImage icon, std::string tip, std::function<void()> onRightButton);
    ~SysTrayHost() override;  // the icon removed, the control released
    SysTrayHost(const SysTrayHost&) = delete;
    SysTrayHost& operator=(const SysTrayHost&) = delete;

    // The control exists; otherwise failure() tells why, in one line.
    bool ready() const { return control_ != nullptr; }
    const std::string& failure() const { return failure_; }
    // The main window's handle the icon reports to.
    winsys::HWND window() const { return window_; }

    void setTrayVisible(bool shown) override;
    // Shutdown: the icon leaves the notification area.
    void remove();

private:
    class Sink;
    bool load(registry::RegistryStore& store, const std::string& programFolder);
    void unload();
    quillon::HRESULT invoke(quillon::DISPID id, std::uint16_t kind, std::vector<quillon::Variant> args);

    winsys::WindowSystem& ws_;
    std::function<void()> onRightButton_;
    std::string failure_;
    void* library_ = nullptr;
    quillon::IDispatch* control_ = nullptr;
    quillon::IEventSource* events_ = nullptr;
    Sink* sink_ = nullptr;
    std::uint32_t cookie_ = 0;
    winsys::HWND window_ = 0;
    winsys::HICON icon_ = 0;
};

}  // namespace korvel::app
