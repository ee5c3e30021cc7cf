// korvel-desktop-files: fills in the desktop integration files the package installs with what the
// file-type table and the MIME database say, the way the association bridge writes its own
// per-user entries.
//
//   korvel-desktop-files desktop OUT            the player's entry, korvel.desktop
//   korvel-desktop-files add OUT                "Add to Korvel Playlist", korvel_playlist_add.desktop
//   korvel-desktop-files metainfo TEMPLATE OUT  replaces {{media-types}} (<mediatype> lines)
//   korvel-desktop-files mime OUT               the shared-mime-info package of our own types
//
// The MIME database read is the system's: the build runs the tool with XDG_DATA_HOME pointed
// away from the builder's own additions.

#include "filetypes/desktop_entries.h"
#include "filetypes/file_types.h"
#include "filetypes/mimeapps_list.h"
#include "filetypes/xdg_bridge.h"

#include <QCoreApplication>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace korvel::filetypes;

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

bool readFile(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}

bool writeFile(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

int usage() {
    std::fprintf(stderr,
                 "usage: korvel-desktop-files desktop|add OUT\n"
                 "       korvel-desktop-files metainfo TEMPLATE OUT\n"
                 "       korvel-desktop-files mime OUT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string what = argc > 1 ? argv[1] : "";
    std::string text;
    const char* out = nullptr;
    if ((what == "desktop" || what == "add") && argc == 3) {
        // The player's command form, as the bridge writes it: the file, then " *Add" to add only.
        const std::string program = QuoteProgram("korvel");
        const EntryParts parts{ExecLine(program + " %1"), ExecLine(program + " %1 *Add"), "korvel", "korvel",
                               AllMimeTypes()};
        text = what == "desktop" ? PlayerEntryText(parts) : AddEntryText(parts);
        out = argv[2];
    } else if (what == "metainfo" && argc == 4) {
        if (!readFile(argv[2], text)) {
            std::fprintf(stderr, "korvel-desktop-files: cannot read %s\n", argv[2]);
            return 1;
        }
        out = argv[3];
        std::string lines;
        for (const std::string& type : AllMimeTypes()) lines += "    <mediatype>" + type + "</mediatype>\n";
        replaceAll(text, "{{media-types}}\n", lines);
    } else if (what == "mime" && argc == 3) {
        std::vector<std::size_t> all(kTypeCount);
        for (std::size_t i = 0; i < kTypeCount; ++i) all[i] = i;
        text = OwnMimePackage(all);
        out = argv[2];
    } else {
        return usage();
    }
    if (writeFile(out, text)) return 0;
    std::fprintf(stderr, "korvel-desktop-files: cannot write %s\n", out);
    return 1;
}
