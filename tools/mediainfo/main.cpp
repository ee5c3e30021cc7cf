// korvel-mediainfo FILE...: what the player learns of each file before adding it: its stream
// report, or the player's refusal. --json prints the stored form instead. A relative FILE is
// taken from the current folder and reported by its absolute path, as the player would add it;
// after "--" every argument is a file.

#include "platform/system/program_folder.h"
#include "player/common/name_map.h"
#include "player/common/path_text.h"
#include "player/probe/media_probe.h"

#include "korvel_version.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Message boxes of the probe become lines on standard error.
struct StandardErrorMessages : korvel::common::MessagePort {
    void showMessage(const std::string& text, korvel::common::MessageIcon, const std::string& caption) override {
        std::cerr << caption << ": " << text << '\n';
    }
};

std::string withNewlines(std::string text) {
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
    return text;
}

int usage() {
    std::cerr << "usage: korvel-mediainfo [--json] [--] FILE...\n       korvel-mediainfo --version\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace korvel;
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "Korvel " << kVersion << '\n';
        return 0;
    }
    QCoreApplication app(argc, argv);  // image format plugins for the thumbnails

    bool json = false;
    bool options = true;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") options = false;
        else if (options && arg == "--json") json = true;
        else if (options && (arg == "--help" || arg == "-h")) return usage();
        else files.push_back(common::AbsolutePath(arg));
    }
    if (files.empty()) return usage();

    const std::string folder = sys::programFolder();
    const common::NameMap audioNames = common::ReadMapFile(folder + "audiomaps.txt").map;
    const common::NameMap videoNames = common::ReadMapFile(folder + "videomaps.txt").map;
    StandardErrorMessages messages;
    probe::MediaProbe probe(folder, messages, audioNames, videoNames, {});

    int status = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0 && !json) std::cout << '\n';
        probe::clsSource source;
        if (probe.GetVideoInformation(files[i], source)) {
            std::cout << (json ? source.Serialize().dump(2) : withNewlines(probe.context().streamReport)) << '\n';
        } else {
            std::cerr << withNewlines(probe::CannotOpenFileText(files[i], probe.context().failureReason)) << '\n';
            status = 1;
        }
    }
    return status;
}
