// korvel: the player program.

#include "platform/system/program_folder.h"
#include "platform/system/qt/settings_store.h"
#include "platform/system/qt/user_folders.h"
#include "platform/winsys/qt/incoming_watcher.h"
#include "platform/winsys/qt/qt_timer_driver.h"
#include "platform/winsys/winsys.h"
#include "player/core/player.h"
#include "player/core/settings/settings_path.h"
#include "player/core/winsys_instance_channel.h"
#include "player/ui/main_window.h"
#include "player/ui/unix_signals.h"

#include <QApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAdding, "korvel.adding")
Q_LOGGING_CATEGORY(lcStartup, "korvel.startup")

namespace {

// Files reach the playlist through LoadThumb; until the probe and playlist are in place the
// player notes what it was asked to add.
class PendingAdder : public korvel::core::FileAdder {
public:
    void LoadThumb(const std::string& title, const std::string& path, bool playOption, bool forcePlay) override {
        qCInfo(lcAdding).nospace().noquote() << "LoadThumb title=" << QString::fromStdString(title)
                                   << " path=" << QString::fromStdString(path) << " playOption=" << playOption
                                   << " forcePlay=" << forcePlay;
    }
};

}  // namespace

int main(int argc, char** argv) {
    using namespace korvel;
    // Taken before Qt removes the options it knows.
    const std::string argumentsText = core::ArgumentsText(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(core::kApplicationTitle));

    winsys::WindowSystem ws;
    winsys::WindowSystem::setCurrent(&ws);
    winsys::QtTimerDriver timers;
    ws.setTimerDriver(&timers);
    winsys::IncomingWatcher incoming(ws);

    ui::MainWindow window;
    sys::SettingsStore store(core::kApplicationTitle);
    PendingAdder adder;

    core::Player* player = nullptr;
    core::WinsysInstanceChannel channel(ws, [&player](const std::string& text) {
        if (player) player->CommandTextChanged(text);
    });

    core::PlayerEnvironment env;
    env.programFolder = sys::programFolder();
    env.configPath = core::ChooseSettingsPath(env.programFolder).string();
    env.desktopFolder = sys::DesktopFolder();
    env.picturesFolder = sys::PicturesFolder();

    core::Player core(window, store, channel, adder, env);
    player = &core;
    const core::StartupResult startup = core.Load(argumentsText);
    if (startup.endProcess) {
        qCInfo(lcStartup) << "another player runs; ending";
        return startup.exitCode;
    }

    int exitCode = 0;
    window.onUnload = [&] { exitCode = core.Unload(); };
    ui::CloseOnSignals closeOnSignals(&window);
    window.show();
    qCInfo(lcStartup) << "running";
    app.exec();
    return exitCode;
}
