// The tray icon control on a real desktop: an X server and trayer as the notification area.
// The library is found as a host finds it (registered, then its class id looked up in the
// registry store and its entry point called) and driven by dispatch number.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/registry/registry_store.h"
#include "platform/winsys/qt/qt_shell.h"
#include "platform/winsys/qt/qt_timer_driver.h"
#include "platform/winsys/shell.h"
#include "tests/support/temp_folder.h"
#include "tests/support/trayer.h"
#include "tests/support/xvfb.h"
#include "tests/trayctl/desktop_support.h"
#include "tests/trayctl/trayctl_support.h"

using namespace trayctl_test;
using korvel::registry::Access;
using korvel::registry::Key;
using korvel::registry::kClassesRoot;
using korvel::registry::RegistryStore;

namespace {

// Drives the built library against a real X server and tray, with one desktop for the process and
// a new window system for each test. Qt delivers timers, tray changes and mouse messages only
// while events are processed, so a test acts and then polls with waitFor until the effect shows or
// the limit passes. The condition may run many times and is looked at once more after the last
// batch of events. Desktop must set the environment before it makes the QApplication, and the
// window system must be current before the library's objects are used. Without an X server or tray
// the tests are skipped.
bool waitFor(const std::function<bool()>& done, int ms = 8000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// For pauses where there is no condition to wait for, such as letting the tray settle. Events are
// handled throughout, which a plain sleep would not do.
void processFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The X window Qt embeds for an icon: its parent is the tray's socket, not the root window.
bool embedded() {
    // Null when Qt does not run on X11, in which case no icon can be embedded.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return false;
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The widget's class is private to Qt, so it is recognised by its class name. If Qt
        // renamed it, this function would report no embedded icon.
        if (std::string(w->metaObject()->className()) != "QSystemTrayIconSys" || !w->isVisible()) continue;
        // The window may vanish between the listing and the query. The reply is then null and the
        // search moves on.
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(w->winId())), nullptr);
        if (!tree) continue;
        bool inTray = tree->parent != root;
        // xcb hands the reply over to the caller, so the parent is read first and the memory
        // released on both outcomes.
        free(tree);
        if (inTray) return true;
    }
    return false;
}

// Qt's balloon is also a private widget known only by class name. A balloon that exists but is
// hidden does not count.
bool balloonVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (std::string(w->metaObject()->className()) == "QBalloonTip" && w->isVisible()) return true;
    return false;
}

// The whole desktop lives as long as the test program: one QApplication per process.
struct Desktop {
    // Declared first and so destroyed last: the server, the tray and Qt all use folders in it
    // until they stop.
    korvel::test::TempFolder home;
    std::unique_ptr<korvel::test::Xvfb> xvfb;
    std::unique_ptr<korvel::test::Trayer> trayer;
    std::unique_ptr<QApplication> app;
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // members here and not locals of the constructor.
    int argc = 1;
    char name[16] = "tray_desktop";
    char* argv[2] = {name, nullptr};

    Desktop() {
        for (const char* dir : {"config", "data", "cache", "runtime"})
            std::filesystem::create_directories(home / dir);
        // The XDG rules ask for a runtime folder that only its owner can access.
        std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
        // Home and the XDG folders all point into the temporary folder, which keeps the user's own
        // settings out of the run and the run out of them.
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");  // no StatusNotifier host: Qt embeds in the X tray
        xvfb = std::make_unique<korvel::test::Xvfb>();
        // Leaves trayer and app null. The fixture therefore checks the display before it touches
        // the trayer.
        if (xvfb->display().empty()) return;
        // Qt reads the display and the platform name while QApplication is constructed, so both
        // must be set by then.
        setenv("DISPLAY", xvfb->display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        trayer = std::make_unique<korvel::test::Trayer>(xvfb->display(), home.path(), home / "trayer.log");
        app = std::make_unique<QApplication>(argc, argv);
    }
    ~Desktop() {
        // The application goes first because it holds a connection to the X server, and the server
        // goes last because the tray is its client too.
        app.reset();
        trayer.reset();
        xvfb.reset();
    }
};

// Set only between the environment's SetUp and TearDown. desktop() does not check it, so it must
// not be called while tests are being registered.
Desktop* g_desktop = nullptr;

// Made before the first test, ended after the last: X server and tray stopped by their pids.
struct DesktopEnvironment : ::testing::Environment {
    void SetUp() override { g_desktop = new Desktop; }
    void TearDown() override {
        delete g_desktop;
        g_desktop = nullptr;
    }
};
// The variable exists to make this call run during static initialisation, before the tests start.
// GoogleTest owns the environment object and deletes it.
const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);

Desktop& desktop() { return *g_desktop; }

// libquillon.so as a host loads it: registered, then found through the registry store.
struct Library {
    void* handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;

    // Any step that fails returns early and leaves getClassObject null, which tests see as a null
    // entry point or an empty object from create.
    explicit Library(RegistryStore& store) {
        void* installer = dlopen(QUILLON_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!installer) return;
        auto reg = reinterpret_cast<DllRegisterServerFn>(dlsym(installer, "DllRegisterServer"));
        if (!reg || reg() != S_OK) return;
        Key key{};
        korvel::registry::Value path;
        // The class id leads to its InprocServer32 key, whose unnamed value is the path of the
        // library to load. It was written by the registration call just above.
        if (store.openKey(kClassesRoot, "CLSID\\" + guidText(CLSID_TrayIcon) + "\\InprocServer32", Access::Read,
                          key) != korvel::registry::Status::Success)
            return;
        if (store.queryValue(key, "", path) != korvel::registry::Status::Success) return;
        store.closeKey(key);
        // Opened before the installer's handle is closed. If both name the same file, the loader's
        // count does not drop to zero and the library stays loaded.
        handle = dlopen(path.data.c_str(), RTLD_NOW | RTLD_LOCAL);
        dlclose(installer);
        if (handle) getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    }
    // Takes the route a COM host takes: class object first, then an instance from it. The factory
    // is released on return, and the result is empty if either step fails.
    Ref<IDispatch> create(const GUID& clsid, const GUID& iid) {
        Ref<IClassFactory> factory;
        Ref<IDispatch> object;
        if (getClassObject && getClassObject(&clsid, &IID_IClassFactory, factory.out()) == S_OK)
            factory->CreateInstance(nullptr, iid, object.out());
        return object;
    }
};

// A window system with its Qt timers and shell, current while the test runs.
struct TrayDesktopTest : ::testing::Test {
    void SetUp() override {
        // The order of the two checks matters, as there is no trayer object when the display is
        // empty.
        if (desktop().xvfb->display().empty() || !desktop().trayer->started()) GTEST_SKIP() << "no Xvfb or trayer";
        system = std::make_unique<WindowSystem>(runtime.path());
        WindowSystem::setCurrent(system.get());
        timers = std::make_unique<QtTimerDriver>();
        system->setTimerDriver(timers.get());
        shell = std::make_unique<QtShell>(*system);
    }
    void TearDown() override {
        // The shell refers to the window system, so it has to go first.
        shell.reset();
        // TearDown also runs after SetUp has skipped the test, and then there is no window system
        // to take apart.
        if (!system) return;
        // Members are destroyed in reverse order, timers before system, so the system must forget
        // the driver before that happens.
        system->setTimerDriver(nullptr);
        WindowSystem::setCurrent(nullptr);
    }

    winsys_test::TempFolder runtime;
    std::unique_ptr<WindowSystem> system;
    std::unique_ptr<QtTimerDriver> timers;
    std::unique_ptr<QtShell> shell;
};

TEST_F(TrayDesktopTest, TheIconLivesInARealTray) {
    // The tray claims its place on the display in its own time, so the shell is asked to look
    // again on every pass.
    ASSERT_TRUE(waitFor([&] {
        shell->checkTray();
        return shell->available();
    })) << "trayer did not take the tray";

    RegistryStore store;
    Library library(store);
    ASSERT_TRUE(library.getClassObject) << dlerror();
    Ref<IDispatch> tray = library.create(CLSID_TrayIcon, IID__TrayIcon);
    ASSERT_TRUE(tray);
    Ref<Sink> sink(new Sink);
    Ref<IEventSource> events;
    std::uint32_t cookie = 0;
    ASSERT_EQ(tray->QueryInterface(IID_IEventSource, events.out()), S_OK);
    ASSERT_EQ(events->Advise(DIID___TrayIcon, sink.get(), &cookie), S_OK);

    HWND host = system->createWindow("frmMain");
    IconImage red;
    red.width = red.height = 16;
    // 256 pixels of one opaque red: alpha FF, red CC, green and blue 20.
    red.argb.assign(16 * 16, 0xFFCC2020);
    HICON icon = system->shell().createIcon(red);
    ASSERT_EQ(call(tray.get(), tray::Create, {Variant::int32(host), Variant::int32(icon), Variant::string("Korvel")}).hr,
              S_OK);
    ASSERT_TRUE(waitFor([&] { return embedded(); })) << "the icon was not embedded";
    // Being embedded does not yet mean that Qt knows the icon's place, so this is waited for
    // separately.
    ASSERT_TRUE(waitFor([&] { return system->shell().trayHost()->iconGeometry(host, 999).has_value(); }));

    // The locator finds the icon where the tray put it (once the tray has laid its icons out).
    processFor(1000);
    tiRECT where;
    // Both rectangles are read again on each pass, because the tray may still be moving its icons.
    // The last one stays in where and gives the point for the click.
    EXPECT_TRUE(waitFor([&] {
        where = call(tray.get(), tray::IconRect).result.rect;
        auto g = system->shell().trayHost()->iconGeometry(host, 999);
        // The control answers zeros when it finds no icon, and Right > Left keeps such an answer
        // from passing.
        return where.Right > where.Left && g && where == tiRECT{g->left, g->top, g->right, g->bottom};
    })) << where.Left << " " << where.Top << " " << where.Right << " " << where.Bottom;
    EXPECT_EQ(call(tray.get(), tray::SysTrayHWnd).result.i, system->shell().trayToolbar());

    // A right click on it (the pointer first, so the icon has seen it come in).
    const int cx = (where.Left + where.Right) / 2, cy = (where.Top + where.Bottom) / 2;
    ASSERT_EQ(runXdotool(desktop().xvfb->display(), {"mousemove", std::to_string(cx), std::to_string(cy)}), 0);
    processFor(300);
    ASSERT_EQ(runXdotool(desktop().xvfb->display(), {"click", "3"}), 0);
    EXPECT_TRUE(waitFor([&] {
        return std::count(sink->heard.begin(), sink->heard.end(), Sink::Event{tray::TrayMouseEvent, {517}}) > 0;
    })) << "no right button message";
    // 517, the button going up, comes after 516, the button going down. Once it has been heard,
    // the count of presses is final and must be exactly one.
    EXPECT_EQ(std::count(sink->heard.begin(), sink->heard.end(), Sink::Event{tray::TrayMouseEvent, {516}}), 1);

    // A balloon shows and goes when its time is up.
    ASSERT_EQ(call(tray.get(), tray::BalloonTipShow,
                   {Variant::int32(1), Variant::string("Now playing"), Variant::string("Korvel"), Variant::int32(1200)})
                  .hr,
              S_OK);
    EXPECT_TRUE(waitFor([] { return balloonVisible(); }, 3000)) << "no balloon";
    // The balloon was given 1200 ms, so five seconds leave ample room for a slow machine.
    EXPECT_TRUE(waitFor([] { return !balloonVisible(); }, 5000)) << "the balloon stayed";

    // The tray restarts: the icon comes back, and the host hears of it once.
    sink->heard.clear();
    desktop().trayer->stop();
    // Gives Qt and the shell time to notice that the tray is gone before a new one starts.
    processFor(200);
    desktop().trayer->start();
    EXPECT_TRUE(waitFor([&] {
        return std::count(sink->heard.begin(), sink->heard.end(), Sink::Event{tray::TaskBarRecreated, {}}) == 1;
    }, 10000)) << "no TaskBarRecreated";
    EXPECT_TRUE(waitFor([&] { return embedded(); })) << "the icon did not come back";

    // Removing it takes it out of the tray.
    ASSERT_EQ(call(tray.get(), tray::Remove).hr, S_OK);
    EXPECT_TRUE(waitFor([&] { return !embedded(); })) << "the icon stayed";

    events->Unadvise(cookie);
    events.reset();
    tray.reset();
}

TEST_F(TrayDesktopTest, ABalloonTipAtAScreenPoint) {
    RegistryStore store;
    Library library(store);
    Ref<IDispatch> tip = library.create(CLSID_ToolTipOnDemand, IID__ToolTipOnDemand);
    ASSERT_TRUE(tip);
    Ref<Sink> sink(new Sink);
    Ref<IEventSource> events;
    std::uint32_t cookie = 0;
    tip->QueryInterface(IID_IEventSource, events.out());
    ASSERT_EQ(events->Advise(DIID___ToolTipOnDemand, sink.get(), &cookie), S_OK);

    put(tip.get(), tip::x, Variant::int32(300));
    put(tip.get(), tip::y, Variant::int32(200));
    ASSERT_EQ(call(tip.get(), tip::Show,
                   {Variant::int32(1), Variant::string("Click me"), Variant::string("Korvel"), Variant::int32(4000)})
                  .hr,
              S_OK);
    // Points to a widget owned by the library's side, so it is used only while the tip is open.
    // Its middle is copied out before the click.
    QWidget* popup = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "korvel-tip" && w->isVisible()) popup = w;
        return popup != nullptr;
    }));
    // The tip was asked for at (300, 200). Its top edge must lie on y = 200, and (310, 220), a
    // little to the right and below, must fall inside it.
    EXPECT_EQ(popup->geometry().top(), 200);  // the stem's point
    EXPECT_TRUE(popup->geometry().contains(QPoint(310, 220)));
    const QPoint middle = popup->geometry().center();
    ASSERT_EQ(runXdotool(desktop().xvfb->display(), {"mousemove", std::to_string(middle.x()), std::to_string(middle.y())}),
              0);
    processFor(300);
    ASSERT_EQ(runXdotool(desktop().xvfb->display(), {"click", "1"}), 0);
    // 514 is the left button going up, the last message of the click.
    EXPECT_TRUE(waitFor([&] {
        return std::count(sink->heard.begin(), sink->heard.end(), Sink::Event{tip::MouseEvents, {514}}) > 0;
    })) << "no mouse message";
    // The click does not end the tip, which was given 4000 ms. Waiting up to 8000 lets the
    // time-out close it, and the host must be told once.
    EXPECT_TRUE(waitFor([&] {
        return std::count(sink->heard.begin(), sink->heard.end(), Sink::Event{tip::BalloonDestroyed, {}}) == 1;
    }, 8000)) << "the time-out did not close it";

    events->Unadvise(cookie);
    events.reset();
    tip.reset();
}

}  // namespace
