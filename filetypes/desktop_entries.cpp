#include "filetypes/desktop_entries.h"

#include "filetypes/file_types.h"
#include "filetypes/mimeapps_list.h"

namespace korvel::filetypes {
namespace {

std::string commonKeys(const EntryParts& parts) {
    std::string text;
    if (!parts.icon.empty()) text += "Icon=" + EscapeEntryValue(parts.icon) + "\n";
    if (!parts.tryExec.empty()) text += "TryExec=" + EscapeEntryValue(parts.tryExec) + "\n";
    text += "Terminal=false\n";
    text += "MimeType=" + JoinList(parts.mimeTypes) + "\n";
    return text;
}

}  // namespace

std::string PlayerEntryText(const EntryParts& parts) {
    return "[Desktop Entry]\nType=Application\nVersion=1.4\nName=Korvel\nGenericName=Media Player\n"
           "Comment=Play audio and video files from a playlist\n"
           "Exec=" + parts.execOpen + "\n" + commonKeys(parts) +
           "Categories=AudioVideo;Audio;Video;Player;Qt;\n"
           "Keywords=video;audio;music;movie;playlist;player;\n";
}

std::string AddEntryText(const EntryParts& parts) {
    // Hidden from the application menu; "Open With" still offers it for every type it lists.
    return "[Desktop Entry]\nType=Application\nVersion=1.4\nName=Add to Korvel Playlist\n"
           "Comment=Add the file to the playlist of the running Korvel without playing it\n"
           "Exec=" + parts.execAdd + "\n" + commonKeys(parts) + "NoDisplay=true\n";
}

std::string EscapeEntryValue(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::string ExecLine(std::string_view command) {
    if (command.empty() || command.front() != '"') return {};
    std::string rest;
    const std::string program = UnquoteProgram(command, &rest);
    if (program.empty()) return {};
    // One argument of the Exec key: quoted only when it holds a reserved character (some tools
    // read the program as the line's first word), "%" doubled as a literal.
    const auto argument = [](std::string_view text) {
        constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
        const bool quote = text.find_first_of(reserved) != std::string_view::npos;
        std::string out;
        for (const char c : text) {
            if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
            out += c;
            if (c == '%') out += '%';
        }
        return quote ? '"' + out + '"' : out;
    };
    // GLib looks the program up by the line's first word before it turns "%%" into "%", so a
    // program whose path holds "%" is started by the shell, which takes the path as $0.
    std::string exec = program.find('%') == std::string::npos
                           ? argument(program)
                           : "/bin/sh -c " + argument("exec \"$0\" \"$@\"") + " " + argument(program);
    std::size_t start = 0;
    while (start < rest.size()) {
        if (rest[start] == ' ') {
            ++start;
            continue;
        }
        auto end = rest.find(' ', start);
        if (end == std::string::npos) end = rest.size();
        const std::string_view word = std::string_view(rest).substr(start, end - start);
        exec += ' ';
        exec += word == "%1" ? std::string("%f") : argument(word);
        start = end;
    }
    return EscapeEntryValue(exec);
}

}  // namespace korvel::filetypes
