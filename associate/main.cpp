// associate: makes the player the opener of its file types ("/Associate") or gives them back
// ("/DeAssociate"), for use when the player is set up or removed. It lies in the player's folder
// and names the player and the icons there.

#include "associate/association_program.h"
#include "filetypes/xdg_bridge.h"
#include "platform/system/program_folder.h"
#include "player/core/settings/settings_path.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

bool hasDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

// The question, asked the way this start can: a message box on a display, else on the terminal
// it was started from, else not at all (No), saying so.
bool ask(int& argc, char** argv, const std::string& question) {
    if (hasDisplay()) {
        const QApplication app(argc, argv);
        return QMessageBox::question(nullptr, QStringLiteral("Korvel"), QString::fromStdString(question),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    if (::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO)) {
        for (;;) {
            std::fprintf(stderr, "%s\n[y/n] ", question.c_str());
            std::string answer;
            if (!std::getline(std::cin, answer)) return false;
            if (answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes") return true;
            if (answer == "n" || answer == "N" || answer == "no" || answer == "No") return false;
        }
    }
    std::fprintf(stderr,
                 "associate: %s\nassociate: no display and no terminal to ask on; answering No, nothing "
                 "was changed.\n",
                 question.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string arguments;
    for (int i = 1; i < argc; ++i) arguments += (i > 1 ? " " : "") + std::string(argv[i]);
    if (arguments != "/Associate" && arguments != "/DeAssociate") return 0;

    const std::string folder = korvel::sys::programFolder();
    korvel::registry::RegistryStore store;
    korvel::filetypes::XdgBridge bridge(store, korvel::filetypes::XdgFolders::fromEnvironment());
    std::string problem;
    korvel::filetypes::Associations associations(store, folder + "korvel", folder, [&] {
        problem = bridge.sync().problem;
        return problem.empty();
    });
    if (korvel::associate::RunAssociationProgram(
            arguments, associations, [&](const std::string& question) { return ask(argc, argv, question); }))
        korvel::associate::SetPlayerFlags(korvel::core::ChooseSettingsPath(folder), associations);
    if (!problem.empty())
        std::fprintf(stderr, "associate: the desktop's file associations could not be changed: %s\n", problem.c_str());
    return 0;
}
