/*
 * Hosts a tray icon control that lives in a dynamically loaded library. The constructor finds the
 * library through the registry, loads it, creates the control and connects a sink for its events,
 * and only then makes the window and icon. Calls to the control go through invoke, while its
 * events come back through the sink to onRightButton_. If a step of loading fails, unload drops
 * what was obtained so far, control_ stays null and the later calls do nothing.
 */
#include "player/app/tray_icon.h"

#include <QLoggingCategory>

#include <dlfcn.h>

#include <filesystem>
#include <utility>

Q_LOGGING_CATEGORY(lcTray, "korvel.tray", QtInfoMsg)

namespace korvel::app {

using namespace quillon;

// A key that cannot be opened and a key without a default value both give an empty string, so
// callers need one test only.
std::string RegisteredServer(registry::RegistryStore& store, const GUID& clsid) {
    registry::Key key{};
    if (store.openKey(registry::kClassesRoot, "CLSID\\" + guidText(clsid) + "\\InprocServer32",
                      registry::Access::Read, key) != registry::Status::Success)
        return {};
    registry::Value value;
    const bool found = store.queryValue(key, "", value) == registry::Status::Success;
    store.closeKey(key);
    return found ? value.data : std::string();
}

// The host's end of the control's events: only the right button matters to the player.
class SysTrayHost::Sink final : public IDispatch {
public:
    explicit Sink(std::function<void()> onRightButton) : onRightButton_(std::move(onRightButton)) {}
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // The out pointer is already null here, so a refused interface never leaves the caller a
        // stale pointer.
        if (!(iid == IID_IUnknown || iid == IID_IDispatch)) return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++refs_; }
    // The sink deletes itself with its last reference, so it outlives the host's own pointer if
    // another holder still counts on it.
    std::uint32_t Release() override {
        const std::uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT Invoke(DISPID id, std::uint16_t, Variant* args, std::uint32_t argCount, Variant*,
                   ExcepInfo*) override {
        // The count is tested before args[0] is read; every other event is ignored and still
        // answered with S_OK.
        if (id == tray::TrayMouseEvent && argCount == 1 && args[0].value().i == kTrayPopupMouseMessage &&
            onRightButton_)
            onRightButton_();
        return S_OK;
    }
    HRESULT GetIDOfName(const char*, DISPID*) override { return E_NOTIMPL; }

private:
    std::function<void()> onRightButton_;
    // Starts at one for the host that creates the sink; unload gives that reference back.
    std::uint32_t refs_ = 1;
};

SysTrayHost::SysTrayHost(winsys::WindowSystem& ws, registry::RegistryStore& store, std::string programFolder,
                         winsys::IconImage icon, std::string tip, std::function<void()> onRightButton)
    : ws_(ws), onRightButton_(std::move(onRightButton)) {
    // load copies onRightButton_ into the sink, so the callback must be set before this call.
    // After a failure window_ and icon_ stay 0 and the destructor skips them.
    if (!load(store, programFolder)) {
        unload();
        return;
    }
    // The main window's icon and the application title, shown once the settings say so.
    window_ = ws_.createWindow("ThunderRT6FormDC");
    if (!icon.file.empty() || (icon.width > 0 && icon.height > 0))
        icon_ = ws_.shell().createIcon(std::move(icon));
    if (icon_) invoke(tray::IconHandle, DISPATCH_PROPERTYPUT, {Variant::int32(icon_)});
    invoke(tray::ToolTip, DISPATCH_PROPERTYPUT, {Variant::string(std::move(tip))});
}

// The order matters: Remove needs the live control, and the icon and window handles given to the
// control are destroyed only after it has been released.
SysTrayHost::~SysTrayHost() {
    remove();
    unload();
    if (icon_) ws_.shell().destroyIcon(icon_);
    if (window_) ws_.destroyWindow(window_);
}

bool SysTrayHost::load(registry::RegistryStore& store, const std::string& programFolder) {
    std::string path = RegisteredServer(store, CLSID_TrayIcon);
    if (path.empty() || !std::filesystem::exists(path)) {
        // Not registered (or registered where it is no more): the one beside the program
        // registers itself.
        const std::string own = programFolder + kTrayLibraryName;
        if (!std::filesystem::exists(own)) {
            failure_ = "the tray icon control is not registered and " + own + " is missing";
            return false;
        }
        void* installer = dlopen(own.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!installer) {
            failure_ = std::string("cannot load the tray icon control: ") + dlerror();
            return false;
        }
        auto registerServer = reinterpret_cast<DllRegisterServerFn>(dlsym(installer, "DllRegisterServer"));
        // A library without the entry point counts as a failed registration, so both cases end in
        // the same message.
        const HRESULT hr = registerServer ? registerServer() : E_FAIL;
        dlclose(installer);
        if (failed(hr)) {
            failure_ = own + " did not register itself";
            return false;
        }
        // The store is read again rather than own being used, so the library loaded below is the
        // one the registration names.
        path = RegisteredServer(store, CLSID_TrayIcon);
        if (path.empty()) {
            failure_ = own + " registered no tray icon control";
            return false;
        }
    }
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        failure_ = std::string("cannot load the tray icon control: ") + dlerror();
        return false;
    }
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(library_, "DllGetClassObject"));
    Ref<IClassFactory> factory;
    // The tests run left to right and stop at the first failure, so factory is used only once it
    // has been obtained.
    if (!getClassObject || failed(getClassObject(&CLSID_TrayIcon, &IID_IClassFactory, factory.out())) ||
        failed(factory->CreateInstance(nullptr, IID__TrayIcon, reinterpret_cast<void**>(&control_))) ||
        !control_) {
        control_ = nullptr;
        failure_ = path + " did not create the tray icon control";
        return false;
    }
    if (failed(control_->QueryInterface(IID_IEventSource, reinterpret_cast<void**>(&events_))) || !events_) {
        // control_ is still set here; the constructor's unload releases it, which is what makes
        // ready() false.
        events_ = nullptr;
        failure_ = path + ": the tray icon control has no events";
        return false;
    }
    sink_ = new Sink(onRightButton_);
    if (failed(events_->Advise(DIID___TrayIcon, sink_, &cookie_))) {
        failure_ = path + ": the tray icon control refused its event sink";
        return false;
    }
    return true;
}

// Runs a second time in the destructor after a failed load, so each member is cleared as it is
// released. Unadvise comes first, while the event source and the sink both still exist.
void SysTrayHost::unload() {
    if (events_) {
        if (cookie_) events_->Unadvise(std::exchange(cookie_, 0));
        std::exchange(events_, nullptr)->Release();
    }
    if (sink_) std::exchange(sink_, nullptr)->Release();
    if (control_) std::exchange(control_, nullptr)->Release();
    // The library stays loaded: objects of it (its windows' procedures, its timers) may still
    // be reached until the process ends.
    library_ = nullptr;
}

// args is taken by value, so the control gets an array that lives for the whole call. The result
// and the exception details are dropped; only the HRESULT goes back.
HRESULT SysTrayHost::invoke(DISPID id, std::uint16_t kind, std::vector<Variant> args) {
    if (!control_) return E_UNEXPECTED;
    Variant result;
    ExcepInfo excep;
    return control_->Invoke(id, kind, args.data(), std::uint32_t(args.size()), &result, &excep);
}

void SysTrayHost::setTrayVisible(bool shown) {
    if (!control_) return;
    if (!shown) {
        remove();
        return;
    }
    // The control waits for a notification area to appear; the user is told why nothing shows.
    if (winsys::TrayHost* area = ws_.shell().trayHost(); area && !area->available())
        qCWarning(lcTray) << "no notification area on this desktop yet: the tray icon shows once there is one";
    // Icon and tip omitted: the control keeps what start-up gave it.
    Variant owner = Variant::int32(window_);
    // Passed by reference, so owner has to stay alive until the call returns. Create comes before
    // the icon is made visible.
    invoke(tray::Create, DISPATCH_METHOD, {Variant::byRef(owner), Variant::missing(), Variant::missing()});
    invoke(tray::TrayIconVisible, DISPATCH_PROPERTYPUT, {Variant::boolean(true)});
}

// Called for hiding and again by the destructor, so the control may get Remove more than once.
void SysTrayHost::remove() {
    if (control_) invoke(tray::Remove, DISPATCH_METHOD, {});
}

}  // namespace korvel::app
