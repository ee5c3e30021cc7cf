// A host program that knows only quillon.h: it loads libquillon.so, hands it an X11 window of
// its own (made with plain xcb) and shows a tray icon and a balloon, as a program of another
// vendor would. It links no Korvel library and no Qt.
//
//   plain_host LIBRARY     then, one a line on standard input: rect, balloon, destroy, quit
//
// It reports on standard output, one line each: what Create(0) answered before and after it
// handed the library a window ("create0 <hresult> <scode> <description>"), its window's handle,
// Create's result, the answers to the commands, and every event ("event <dispid> <args...>").

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <string>
#include <vector>

#include <quillon.h>

using namespace quillon;

namespace {

// The host's event sink: prints what it hears.
class PrintingSink final : public IDispatch {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!(iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID___TrayIcon)) return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override { return refs_ ? --refs_ : 0; }  // lives in main's frame
    HRESULT Invoke(DISPID id, std::uint16_t, Variant* args, std::uint32_t count, Variant*, ExcepInfo*) override {
        std::string line = "event " + std::to_string(id);
        for (std::uint32_t i = 0; i < count; ++i) line += " " + std::to_string(args[i].value().i);
        std::printf("%s\n", line.c_str());
        return S_OK;
    }
    HRESULT GetIDOfName(const char*, DISPID*) override { return DISP_E_UNKNOWNNAME; }

private:
    std::uint32_t refs_ = 0;
};

HRESULT call(IDispatch* object, DISPID id, std::vector<Variant> args, Variant* result, ExcepInfo* excep) {
    return object->Invoke(id, DISPATCH_METHOD, args.data(), std::uint32_t(args.size()), result, excep);
}

void reportCreateZero(IDispatch* tray, const char* when) {
    ExcepInfo excep;
    const HRESULT hr = call(tray, tray::Create, {Variant::int32(0)}, nullptr, &excep);
    std::printf("create0 %s 0x%08X 0x%08X %s\n", when, unsigned(hr), unsigned(excep.scode), excep.description.c_str());
}

// A line of standard input when one is there; "" when none is, "quit" at its end.
std::string commandLine(std::string& pending) {
    pollfd in{0, POLLIN, 0};
    if (poll(&in, 1, 0) == 1) {
        char buffer[256];
        const ssize_t n = read(0, buffer, sizeof buffer);
        if (n <= 0) return "quit";
        pending.append(buffer, std::size_t(n));
    }
    const auto end = pending.find('\n');
    if (end == std::string::npos) return {};
    std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc != 2) {
        std::fprintf(stderr, "usage: plain_host LIBRARY\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    auto getClassObject = library ? reinterpret_cast<DllGetClassObjectFn>(dlsym(library, "DllGetClassObject")) : nullptr;
    if (!getClassObject) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    auto create = [&](const GUID& clsid, const GUID& iid, void** object) {
        Ref<IClassFactory> factory;
        const HRESULT hr = getClassObject(&clsid, &IID_IClassFactory, factory.out());
        return succeeded(hr) ? factory->CreateInstance(nullptr, iid, object) : hr;
    };

    {
        Ref<IDispatch> tray;
        if (failed(create(CLSID_TrayIcon, IID__TrayIcon, tray.out()))) return 1;
        PrintingSink sink;
        Ref<IEventSource> events;
        std::uint32_t cookie = 0;
        tray->QueryInterface(IID_IEventSource, events.out());
        events->Advise(DIID___TrayIcon, &sink, &cookie);
        reportCreateZero(tray.get(), "alone");

        // The host's own window, on the display of $DISPLAY.
        xcb_connection_t* x = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(x)) return 1;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        const xcb_window_t window = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 40, 30, 320, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(x, window);
        xcb_flush(x);

        Ref<IQuillonHost> host;
        std::int32_t hwnd = 0, icon = 0;
        if (failed(create(CLSID_QuillonHost, IID_IQuillonHost, host.out()))) return 1;
        const HRESULT attached = host->AttachX11Window(window, &hwnd);
        std::printf("hwnd 0x%08X %d\n", unsigned(attached), hwnd);
        reportCreateZero(tray.get(), "attached");

        std::vector<std::uint32_t> red(16 * 16, 0xFFCC2020u);
        host->CreateIconFromPixels(16, 16, red.data(), &icon);
        const HRESULT created = call(tray.get(), tray::Create,
                                     {Variant::int32(hwnd), Variant::int32(icon), Variant::string("Plain host")},
                                     nullptr, nullptr);
        std::printf("create 0x%08X\n", unsigned(created));

        std::string pending;
        for (;;) {
            host->ProcessEvents(20);
            const std::string command = commandLine(pending);
            if (command == "quit") break;
            if (command == "rect") {
                Variant rect;
                call(tray.get(), tray::IconRect, {}, &rect, nullptr);
                std::printf("rect %d %d %d %d\n", rect.rect.Left, rect.rect.Top, rect.rect.Right, rect.rect.Bottom);
            } else if (command == "balloon") {
                const HRESULT hr = call(tray.get(), tray::BalloonTipShow,
                                        {Variant::int32(1), Variant::string("Hello from a plain host"),
                                         Variant::string("Plain host"), Variant::int32(0)},
                                        nullptr, nullptr);
                std::printf("balloon 0x%08X\n", unsigned(hr));
            } else if (command == "destroy") {  // the host's window goes: its icon goes with it
                xcb_destroy_window(x, window);
                xcb_flush(x);
                std::printf("destroyed\n");
            }
        }
        call(tray.get(), tray::Remove, {}, nullptr, nullptr);
        events->Unadvise(cookie);
        events.reset();
        tray.reset();
        host->DestroyIcon(icon);
        host.reset();
        xcb_disconnect(x);
    }
    std::printf("bye\n");
    return 0;
}
