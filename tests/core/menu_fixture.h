#pragma once
// A whole player with the menus' ports faked: the registry store in a temporary folder, a power
// port that only counts (no test may restart or power off the machine), folders as disc
// drives, and a window that records what the menus asked of it.

#include "fakes.h"
#include "platform/engine/fake_engine.h"
#include "platform/registry/registry_store.h"
#include "platform/system/disc_drives.h"
#include "platform/system/fake_clock.h"
#include "platform/system/power.h"
#include "player/core/menu_view.h"
#include "player/core/player.h"
#include "player/core/settings/settings_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace korvel::test {

struct FakePower : sys::PowerPort {
    int reboots = 0, powerOffs = 0, queries = 0;
    bool allowed = true;
    bool mayShutDown() override {
        ++queries;
        return allowed;
    }
    void reboot() override { ++reboots; }
    void powerOff() override { ++powerOffs; }
};

struct FakeMenus : core::MenuView {
    int closes = 0, options = 0, discMenus = 0;
    std::vector<std::string> opened;
    bool openWorks = true;
    std::function<void()> whileDiscMenu;  // what the user does while the popup is open
    void closeMainWindow() override { ++closes; }
    void showOptions() override { ++options; }
    bool openDocument(const std::string& path) override {
        opened.push_back(path);
        return openWorks;
    }
    void showDiscMenu() override {
        ++discMenus;
        if (whileDiscMenu) whileDiscMenu();
    }
};

// Drives as the test sets them up; a drive's disc is a folder.
struct FakeDrives : sys::DiscDriveSource {
    std::vector<sys::DiscDrive> list;
    int listings = 0;
    std::vector<sys::DiscDrive> drives() override {
        ++listings;
        return list;
    }
};

class MenuPlayerTest : public ::testing::Test {
protected:
    MenuPlayerTest() {
        env_ = {(temp_.path() / "program").string() + "/", (temp_.path() / "Config.cfg").string(), "/home/u/Desktop",
                "/home/u/Pictures"};
        std::filesystem::create_directories(temp_.path() / "program");
    }

    // A player as the program starts it; a new one is the next run of the program.
    core::Player& start(const std::string& args = "") {
        create().Load(args);
        return *player_;
    }
    // The player before its start-up sequence, for a front end that listens from the start.
    core::Player& create() {
        player_.reset();
        registry_ = std::make_unique<registry::RegistryStore>(registryFolder());
        list = FakeControl{};
        player_ = std::make_unique<core::Player>(
            core::PlayerPorts{view, view, list, store, channel, proberPort ? *proberPort : prober, messages, engines, clock,
                              maps, registry_.get(), menuView ? menuView : &menus, &power, &drives, nullptr, nullptr, screenSaver},
            env_);
        return *player_;
    }
    std::filesystem::path registryFolder() const { return temp_.path() / "registry"; }
    // The settings the next start reads: the defaults with a change.
    void configure(const std::function<void(core::Settings&)>& change) {
        core::Settings settings = core::DefaultSettings({"/home/u/Desktop", "/home/u/Pictures", 15, 15, 1920, 1080});
        change(settings);
        ASSERT_FALSE(core::WriteSettingsFile(env_.configPath, settings));
    }
    // The window side of the menus, when a test has a real one.
    core::MenuView* menuView = nullptr;
    // The real probe workers, when a test has them.
    core::MediaProber* proberPort = nullptr;
    // The desktop's screen saver, when a test watches it.
    core::ScreenSaverPort* screenSaver = nullptr;

    // The engine reports the end of what it plays; the position timer's next tick sees it.
    void endEntry() {
        engines.script.lengthMs = 3000;
        engines.script.timeMs = 3000;
        engines.script.state = engine::EngineState::Ended;
        clock.advance(500);
    }

    TempFolder temp_;
    core::PlayerEnvironment env_;
    FakeView view;
    FakeControl list;
    sys::MemoryKeyValueStore store;
    FakeChannel channel;
    FakeProber prober;
    common::RecordedMessages messages;
    engine::FakeEngine engines;
    sys::FakeClock clock;
    core::NameMaps maps;
    FakePower power;
    FakeMenus menus;
    FakeDrives drives;
    std::unique_ptr<registry::RegistryStore> registry_;
    std::unique_ptr<core::Player> player_;
};

}  // namespace korvel::test
