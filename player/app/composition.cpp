#include "player/app/composition.h"

#include "filetypes/associations.h"
#include "filetypes/desktop_caches.h"
#include "filetypes/xdg_bridge.h"
#include "platform/engine/vlc/vlc_engine.h"
#include "platform/registry/registry_store.h"
#include "platform/system/atomic_file.h"
#include "platform/system/disc_drives.h"
#include "platform/system/program_folder.h"
#include "platform/system/qt/qt_clock.h"
#include "platform/system/qt/settings_store.h"
#include "platform/system/qt/user_folders.h"
#include "platform/winsys/qt/incoming_watcher.h"
#include "platform/winsys/qt/qt_shell.h"
#include "platform/winsys/qt/qt_timer_driver.h"
#include "platform/winsys/winsys.h"
#include "player/accessibility/accessibility.h"
#include "player/app/logind_power.h"
#include "player/app/options_host.h"
#include "player/app/preview_workers.h"
#include "player/app/probe_workers.h"
#include "player/app/screen_saver_inhibitor.h"
#include "player/app/tray_icon.h"
#include "player/app/winsys_instance_channel.h"
#include "player/core/player.h"
#include "player/core/settings/settings_path.h"
#include "player/mpris/mpris_host.h"
#include "player/mpris/mpris_service.h"
#include "player/options/options_dialog.h"
#include "player/probe/probe_cache.h"
#include "player/probe/work_folder.h"
#include "player/ui/fancy_list_control.h"
#include "player/ui/main_window.h"
#include "player/ui/message_boxes.h"
#include "player/ui/skin_images.h"
#include "player/ui/unix_signals.h"
#include "player/ui/countdown_box.h"
#include "player/ui/window_menus.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QFrame>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QTimer>

#include <memory>

Q_LOGGING_CATEGORY(lcStartup, "korvel.startup", QtInfoMsg)

namespace korvel::app {

namespace {

// MPRIS clients raise the window or close the player the way the user would.
class WindowHost : public mpris::MprisHost {
public:
    explicit WindowHost(QWidget& window) : window_(window) {}
    void Raise() override {
        window_.show();
        window_.raise();
        window_.activateWindow();
    }
    void Quit() override { window_.close(); }

private:
    QWidget& window_;
};

// The folders the player works with; what killed players left behind there is removed.
core::PlayerEnvironment PrepareEnvironment() {
    core::PlayerEnvironment env;
    env.programFolder = sys::programFolder();
    env.configPath = core::ChooseSettingsPath(env.programFolder).string();
    env.desktopFolder = sys::DesktopFolder();
    env.picturesFolder = sys::PicturesFolder();

    // What killed players left behind: half-written settings and their work folders.
    sys::RemoveStaleTemporaryFiles(env.configPath);
    probe::RemoveStaleWorkFolders();
    std::string workRefused;
    probe::WorkBaseFolder(&workRefused);
    if (!workRefused.empty()) qCWarning(lcStartup).noquote() << QString::fromStdString(workRefused);
    return env;
}

}  // namespace

int RunPlayer(const std::string& argumentsText) {
    // A runtime folder that is not safely this user's own is refused: the player then runs on
    // its own, without single instance, rather than not at all.
    std::string refused;
    const std::unique_ptr<winsys::WindowSystem> windowSystem = winsys::WindowSystem::openOrAlone(refused);
    if (!refused.empty())
        qCWarning(lcStartup).noquote() << QString::fromStdString(refused) + "; this player runs without single instance";
    winsys::WindowSystem& ws = *windowSystem;
    winsys::WindowSystem::setCurrent(&ws);
    winsys::QtTimerDriver timers;
    ws.setTimerDriver(&timers);
    winsys::IncomingWatcher incoming(ws);

    const core::PlayerEnvironment env = PrepareEnvironment();

    // The skin is read once, before the window that draws it.
    const ui::SkinImages skin = ui::LoadSkinImages(env.programFolder);
    ui::MainWindow window(skin);
    ui::FancyListControl list(window.playlist());
    ui::MessageBoxes messages(&window);
    sys::SettingsStore store(core::kApplicationTitle);
    sys::QtClock clock;
    engine::VlcEngine engines;
    engines.frameSink = &window.frameSink();
    window.onVideoWindowChanged = [&engines](std::uintptr_t id) { engines.videoWindowChanged(id); };
    core::NameMaps maps;
    probe::ProbeCache probeCache(probe::ProbeCache::DefaultFolder());
    app::ProbeWorkers prober(env.programFolder, maps.audio, maps.video, &probeCache);
    app::PreviewWorkers previewer(env.programFolder, maps.audio, maps.video);

    core::Player* player = nullptr;
    app::WinsysInstanceChannel channel(ws, [&player](const std::string& text) {
        if (!text.empty()) qCDebug(lcStartup).noquote() << "handed over:" << QString::fromStdString(text);
        if (player) player->Execute("handOver", text);
    });

    // The menus, the recently played files, the after-playing actions and the disc drives.
    ui::WindowMenus menus(window, window.playlist(), *window.videoFrame());
    window.setMenuStrip(menus.menuBar());
    registry::RegistryStore registry;
    app::LogindPower power;
    sys::OpticalDriveSource drives;
    // The file associations, brought to the desktop's menus and defaults whenever they change; the
    // desktop's caches of them are refreshed on a thread of their own once the window shows.
    filetypes::DesktopCaches desktopCaches(filetypes::DesktopCaches::Run::OnWorker);
    filetypes::XdgBridge bridge(registry, filetypes::XdgFolders::fromEnvironment(), &desktopCaches);
    // A desktop that cannot follow (a read-only mimeapps.list) is told once, when the window shows.
    filetypes::Associations associations(registry, env.programFolder + "korvel", env.programFolder, [&] {
        const auto outcome = bridge.sync();
        if (outcome.newProblem)
            QTimer::singleShot(0, &window, [&messages, problem = outcome.problem] {
                messages.showMessage("The desktop's file associations could not be changed: " + problem,
                                     common::MessageIcon::Exclamation, core::kApplicationTitle);
            });
        return outcome.inLine();
    });
    // The desktop's screen saver is held off on the session bus while video plays.
    app::ScreenSaverInhibitor screenSaver;

    // The tray icon of libquillon.so; its right button opens the File popup once the event is done.
    winsys::QtShell shell(ws, QDBusConnection::sessionBus());  // the one session connection, shared with MPRIS
    const auto openFilePopup = [&menus] {
        QTimer::singleShot(0, &menus, [&menus] { menus.openPopup(ui::menus::kTrayPopup, QCursor::pos()); });
    };
    app::SysTrayHost tray(ws, registry, env.programFolder, {.file = env.programFolder + "images/About.png"},
                          core::kApplicationTitle, openFilePopup);
    if (!tray.ready()) qCWarning(lcStartup).noquote() << "no tray icon:" << QString::fromStdString(tray.failure());

    // Where files were left, in the user's state folder.
    core::ResumeStore resumeStore(core::ResumeStore::DefaultFile());
    core::Player core({window, window, list, store, channel, prober, messages, engines, clock, maps, &registry, &menus,
                       &power, &drives, tray.ready() ? &tray : nullptr, &associations, &screenSaver, &previewer,
                       &resumeStore},
                      env);
    player = &core;
    // "Options": one dialog per opening, modal to the window.
    app::PlayerOptionsHost optionsHost(core, core, associations);
    menus.optionsDialog = [&] {
        options::OptionsDialog dialog(skin, optionsHost, &window);
        dialog.exec();
    };
    window.attach(core);
    menus.attach(core);
    // What a screen reader hears of the player: the sliders' values and the entry that plays.
    accessibility::AccessibilityBridge accessible(core, window);
    // The count before the after-playing restart or power-off.
    ui::CountdownBox countdownBox;
    countdownBox.attach(core);
    // The window outlives the player: it stops listening first, whichever way main ends.
    struct Detach {
        ui::MainWindow& window;
        ui::WindowMenus& menus;
        ui::CountdownBox& countdown;
        ~Detach() {
            countdown.detach();
            menus.detach();
            window.detach();
        }
    } detachOnExit{window, menus, countdownBox};

    int exitCode = 0;
    bool unloaded = false;
    window.onUnload = [&] {
        exitCode = core.Unload();
        unloaded = true;
        // Also ends a message box that is waiting for an answer.
        QApplication::exit(exitCode);
    };
    // A signal during start-up (a message box of the start-up file) closes the player too.
    ui::CloseOnSignals closeOnSignals(&window);

    const core::StartupResult startup = core.Load(argumentsText);
    if (startup.endProcess) {
        qCDebug(lcStartup) << "another player runs; ending";
        return startup.exitCode;
    }
    if (unloaded) return exitCode;
    window.show();
    QTimer::singleShot(0, &window, [&desktopCaches] { desktopCaches.start(); });

    // Media keys, panels and playerctl; without a session bus the player runs on without it.
    WindowHost host(window);
    mpris::MprisService mpris(core, host, QDBusConnection::sessionBus());
    if (mpris.registered())
        qCDebug(lcStartup).noquote() << "MPRIS name" << mpris.busName();
    else if (!QDBusConnection::sessionBus().isConnected())
        qCWarning(lcStartup) << "no session bus: media keys and desktop panels cannot control this player";
    qCDebug(lcStartup) << "running";
    QApplication::exec();
    return exitCode;
}

}  // namespace korvel::app
