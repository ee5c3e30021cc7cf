// korvel: the player program. What must be settled before the toolkit starts is settled here;
// the player itself is put together in player/app/composition.cpp.

#include "platform/system/heap_retention.h"
#include "player/accessibility/accessibility.h"
#include "player/app/composition.h"
#include "player/app/display_platform.h"
#include "player/core/command_line.h"
#include "player/core/single_instance.h"
#include "player/ui/skin_style.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <string>
#include <string_view>

#include "korvel_version.h"

Q_LOGGING_CATEGORY(lcProgram, "korvel.startup", QtInfoMsg)

int main(int argc, char** argv) {
    // Answered before the window, the single instance and the command line, which would take
    // "--version" for a file.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("Korvel %s\n", korvel::kVersion);
        return 0;
    }
    // Before any thread: each entry's engine control would otherwise leave memory behind.
    korvel::sys::LimitHeapRetention();
    using namespace korvel;
    // Taken before Qt removes the options it knows.
    const std::string argumentsText = core::ArgumentsText(argc, argv);

    // Where the video can be drawn decides the platform; without a display the toolkit would abort.
    const app::DisplayPlatform display = app::ChooseDisplayPlatform(app::SystemDisplayProbe());
    if (!display.failure.empty()) {
        std::fprintf(stderr, "%s\n", display.failure.c_str());
        return 1;
    }
    if (!display.platform.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(display.platform));
    if (!display.frameCallbackTimeoutMs.empty())
        qputenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT", QByteArray::fromStdString(display.frameCallbackTimeoutMs));

    QApplication app(argc, argv);
    if (!display.reason.empty()) qCInfo(lcProgram).noquote() << QString::fromStdString(display.reason);
    QApplication::setApplicationName(QString::fromLatin1(core::kApplicationTitle));
    // The installed desktop entry: docks and Wayland compositors match the window to it.
    QApplication::setDesktopFileName(QStringLiteral("korvel"));
    // Every window, the boxes and dialogs included, in the skin's colours.
    ui::skin::ApplySkinStyle(app);
    // Before the first widget: screen readers see the drawn chrome and the playlist.
    accessibility::InstallAccessibleWidgets();

    return app::RunPlayer(argumentsText);
}
