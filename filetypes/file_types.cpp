/*
 * Holds the fixed table of media types and derives from a row's index the strings the association
 * code needs: extension, class name, description and icon path. It also tells which rows must be
 * switched together, and quotes a program path for a command line or takes it out again. The table
 * is constant, so the functions share no changing state.
 */
#include "filetypes/file_types.h"

namespace korvel::filetypes {

const std::array<FileType, kTypeCount>& FileTypes() {
    // Row order is a contract: association flags and the groups in TypesSharingMimeType refer to
    // rows by position. A row inserted in the middle shifts the meaning of both.
    static const std::array<FileType, kTypeCount> table = {{
        {"wav", "Audio File (*.wav)"},
        {"flv", "Flash Video File (*.flv)"},
        {"mka", "Matroska Audio File (*.mka)"},
        {"mkv", "Matroska Media File (*.mkv)"},
        {"mp3", "Mp3 Format Sound(*.mp3)"},
        {"mpg", "MPEG Media File (*.mpg)"},
        {"mpe", "MPEG Media File (*.mpe)"},
        {"mpeg", "MPEG Media File (*.mpeg)"},
        {"aac", "MPEG4 Audio File (*.aac)"},
        {"mp4", "MPEG4 Media File (*.mp4)"},
        {"m4v", "MPEG4 Media File (*.m4v)"},
        {"m4a", "MPEG4 Audio File (*.m4a)"},
        {"ogm", "OGG Media File (*.ogm)"},
        {"ogg", "OGG Vorbis Audio File (*.ogg)"},
        {"mov", "QuickTime File (*.mov)"},
        {"hdmov", "QuickTime File (*.hdmov)"},
        {"qt", "QuickTime File (*.qt)"},
        {"3gp", "QuickTime File (*.3gp)"},
        {"3gpp", "QuickTime File (*.3gpp)"},
        {"3g2", "QuickTime File (*.3g2)"},
        {"avi", "Video File (*.avi)"},
        {"wma", "Windows Audio File (*.wma)"},
        {"wmv", "Windows Media File (*.wmv)"},
        {"asf", "Windows Media File (*.asf)"},
    }};
    return table;
}

// The groups are row numbers, so they must change whenever rows move: 5, 6, 7 are mpg, mpe, mpeg,
// and 14, 16 are mov and qt, with hdmov at 15 left out.
std::vector<std::size_t> TypesSharingMimeType(std::size_t index) {
    // As the shared MIME database has them (a test holds the two together).
    static const std::vector<std::vector<std::size_t>> shared = {{5, 6, 7}, {9, 10}, {14, 16}, {17, 18}};
    if (index >= kTypeCount) return {};
    for (const auto& group : shared)
        for (const std::size_t member : group)
            if (member == index) return group;
    // A type in no group stands alone: 4 (mp3) gives {4}.
    return {index};
}

std::string Extension(std::size_t index) {
    return index < kTypeCount ? "." + std::string(FileTypes()[index].name) : std::string();
}

std::string ClassName(std::size_t index) {
    return index < kTypeCount ? "Korvel." + std::string(FileTypes()[index].name) : std::string();
}

std::string ClassDescription(std::size_t index) {
    return index < kTypeCount ? "Korvel " + std::string(FileTypes()[index].name) + " File"
                              : std::string();
}

std::string IconFile(const std::string& programFolder, std::size_t index) {
    return index < kTypeCount ? programFolder + "icons/" + std::string(FileTypes()[index].name) + ".ico"
                              : std::string();
}

std::string ApplicationIconFile(const std::string& programFolder) { return programFolder + "images/About.png"; }

std::string UnknownIconFile(const std::string& programFolder) {
    return programFolder + "icons/Unkowen.bmp";
}

std::string QuoteProgram(std::string_view path) {
    std::string quoted = "\"";
    for (const char c : path) {
        // The path /opt/a$b becomes "/opt/a\$b", and UnquoteProgram drops the backslash again.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

std::string UnquoteProgram(std::string_view command, std::string* rest) {
    if (command.empty() || command.front() != '"') {
        if (rest) rest->clear();
        return std::string(command);
    }
    std::string program;
    std::size_t i = 1;
    for (; i < command.size() && command[i] != '"'; ++i) {
        // The character after a backslash is taken literally, so an escaped quote does not end the
        // program. A backslash that ends the command is kept.
        if (command[i] == '\\' && i + 1 < command.size()) ++i;
        program += command[i];
    }
    // Skips the closing quote: "/opt/korvel" %1 leaves " %1". Without a closing quote the program
    // runs to the end and the rest is empty.
    if (rest) *rest = i < command.size() ? std::string(command.substr(i + 1)) : std::string();
    return program;
}

}  // namespace korvel::filetypes
