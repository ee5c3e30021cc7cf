// The player's tray icon adapter with the real libquillon.so, found as on a fresh install (the
// library beside the program registers itself) and driven on a notification area of the test's.

#include "player/app/tray_icon.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>

#include "platform/registry/registry_store.h"
#include "platform/winsys/shell.h"
#include "platform/winsys/winsys.h"
#include "tests/support/temp_folder.h"
#include "tests/winsys/test_support.h"

namespace {

using namespace korvel;
using winsys::HWND;
using winsys::UINT;

// Stands in for the desktop's notification area as a map from owner window and icon id to the view
// shown last. Showing the same pair again overwrites its entry, so the size of `shown` is the
// number of distinct icons a user would see. Balloons are dropped and no geometry is given.
class FakeTray final : public winsys::TrayHost {
public:
    std::map<std::pair<HWND, UINT>, winsys::NotifyIconView> shown;
    bool available() override { return true; }
    void showIcon(const winsys::NotifyIconView& icon) override { shown[{icon.owner, icon.id}] = icon; }
    void removeIcon(HWND owner, UINT id) override { shown.erase({owner, id}); }
    void showBalloon(const winsys::NotifyIconView&) override {}
    std::optional<winsys::RECT> iconGeometry(HWND, UINT) override { return std::nullopt; }
};

// Gives each test its own config, program and window system folders, and puts `tray` where the
// shell would reach the desktop. The library is not copied here: a test that wants it calls
// installLibrary() before makeHost().
struct TrayIconHost : ::testing::Test {
    test::TempFolder home;
    std::string savedConfig;
    bool hadConfig = false;
    std::unique_ptr<winsys::WindowSystem> ws;
    winsys_test::FakeTimerDriver timers;
    FakeTray tray;
    std::string programFolder;
    int popups = 0;

    void SetUp() override {
        // The value is copied because the setenv below may invalidate the pointer getenv returned.
        // hadConfig keeps an unset variable apart from an empty one, so the destructor knows
        // whether to restore or to unset.
        if (const char* c = getenv("XDG_CONFIG_HOME")) savedConfig = c, hadConfig = true;
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        std::filesystem::create_directories(home / "program");
        std::filesystem::create_directories(home / "winsys");
        std::filesystem::permissions(home / "winsys", std::filesystem::perms::owner_all);
        // The slash at the end is needed: file names are appended to this string as they are.
        programFolder = (home / "program").string() + "/";
        ws = std::make_unique<winsys::WindowSystem>((home / "winsys").string());
        winsys::WindowSystem::setCurrent(ws.get());
        ws->setTimerDriver(&timers);
        ws->shell().setTrayHost(&tray);
    }
    void TearDown() override {
        // ws is still null when SetUp stopped before creating it.
        if (!ws) return;
        // The tray and the timers are declared after ws and so are destroyed before it. They are
        // detached and ws is destroyed here, while both still exist.
        ws->shell().setTrayHost(nullptr);
        ws->setTimerDriver(nullptr);
        winsys::WindowSystem::setCurrent(nullptr);
        ws.reset();
    }
    ~TrayIconHost() override {
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    void installLibrary() {
        std::filesystem::copy_file(QUILLON_LIBRARY, programFolder + app::kTrayLibraryName);
    }
    // The host is handed the store itself and a callback that counts in this fixture. The tests
    // declare the store before the host, so the host is destroyed first.
    std::unique_ptr<app::SysTrayHost> makeHost(registry::RegistryStore& store) {
        return std::make_unique<app::SysTrayHost>(
            *ws, store, programFolder, winsys::IconImage{.file = programFolder + "images/About.png"},
            "Korvel", [this] { ++popups; });
    }
};

TEST_F(TrayIconHost, AFreshInstallRegistersTheLibraryAndTheSettingsShowAndRemoveTheIcon) {
    installLibrary();
    registry::RegistryStore store;
    // Empty means that no server is registered, so the path found further down can only come from
    // makeHost().
    ASSERT_EQ(app::RegisteredServer(store, quillon::CLSID_TrayIcon), "");
    auto host = makeHost(store);
    ASSERT_TRUE(host->ready()) << host->failure();
    EXPECT_EQ(app::RegisteredServer(store, quillon::CLSID_TrayIcon), programFolder + app::kTrayLibraryName);
    EXPECT_TRUE(tray.shown.empty()) << "shown before the settings said so";

    host->setTrayVisible(true);
    ASSERT_EQ(tray.shown.size(), 1u);
    const winsys::NotifyIconView icon = tray.shown.begin()->second;
    EXPECT_EQ(icon.owner, host->window());
    EXPECT_EQ(icon.tip, "Korvel");
    EXPECT_FALSE(icon.hidden);
    ASSERT_NE(ws->shell().iconImage(icon.icon), nullptr);
    EXPECT_EQ(ws->shell().iconImage(icon.icon)->file, programFolder + "images/About.png");

    host->setTrayVisible(false);
    EXPECT_TRUE(tray.shown.empty());
    // Showing twice must leave one icon; a second one under another id would make the size 2.
    host->setTrayVisible(true);  // the settings applied again
    host->setTrayVisible(true);
    EXPECT_EQ(tray.shown.size(), 1u);
    host.reset();  // shutdown
    EXPECT_TRUE(tray.shown.empty()) << "the icon outlived the player";
}

TEST_F(TrayIconHost, OnlyTheRightButtonGoingDownOpensTheFilePopup) {
    installLibrary();
    registry::RegistryStore store;
    auto host = makeHost(store);
    ASSERT_TRUE(host->ready()) << host->failure();
    host->setTrayVisible(true);
    ASSERT_EQ(tray.shown.size(), 1u);
    const winsys::NotifyIconView icon = tray.shown.begin()->second;
    const struct {
        winsys::LPARAM mouseMessage;
        int popups;
    } cases[] = {{512, 0}, {513, 0}, {514, 0}, {515, 0}, {516, 1}, {517, 0}, {519, 0}, {1029, 0}};
    // 516 is the right button going down. Its neighbours 515 and 517 must leave the count at 0, so
    // the count starts afresh for every message.
    for (const auto& c : cases) {
        popups = 0;
        // The message goes to the icon's own window as its callback message, with the icon id
        // first and the mouse message second.
        ws->sendMessage(icon.owner, icon.callbackMessage, icon.id, c.mouseMessage);
        EXPECT_EQ(popups, c.popups) << "mouse message " << c.mouseMessage;
    }
}

TEST_F(TrayIconHost, AStaleRegistrationIsReplacedByTheLibraryBesideTheProgram) {
    installLibrary();
    registry::RegistryStore store;
    registry::Key key{};
    ASSERT_EQ(
        store.createKey(registry::kClassesRoot,
                        "CLSID\\" + quillon::guidText(quillon::CLSID_TrayIcon) + "\\InprocServer32", key),
        registry::Status::Success);
    // The default value names a library in a folder that is never created, so this registration
    // cannot be loaded.
    ASSERT_EQ(store.setValue(key, "", registry::ValueType::String, (home / "gone/libquillon.so").string()),
              registry::Status::Success);
    store.closeKey(key);
    auto host = makeHost(store);
    ASSERT_TRUE(host->ready()) << host->failure();
    EXPECT_EQ(app::RegisteredServer(store, quillon::CLSID_TrayIcon), programFolder + app::kTrayLibraryName);
}

TEST_F(TrayIconHost, WithoutTheLibraryThePlayerRunsWithoutAnIcon) {
    registry::RegistryStore store;
    auto host = makeHost(store);
    EXPECT_FALSE(host->ready());
    EXPECT_NE(host->failure().find("libquillon.so"), std::string::npos) << host->failure();
    // Both calls must do nothing, without failing, on a host that is not ready.
    host->setTrayVisible(true);
    host->remove();
    EXPECT_TRUE(tray.shown.empty());
    EXPECT_EQ(app::RegisteredServer(store, quillon::CLSID_TrayIcon), "");
}

}  // namespace
