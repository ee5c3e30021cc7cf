#pragma once
// The media file types the player can be made the opener of. A type's index is its place in
// this table everywhere: the association flags of the settings, the options list, `associate`.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::filetypes {

inline constexpr std::size_t kTypeCount = 24;

struct FileType {
    std::string_view name;     // "wav": also the extension without its dot
    std::string_view caption;  // the options list's text
};

const std::array<FileType, kTypeCount>& FileTypes();

// The types whose files have one MIME type (mp4/m4v, mpg/mpe/mpeg, mov/qt, 3gp/3gpp), the type
// itself among them, in table order. The desktop chooses an opener by MIME type, so these are one
// choice there: they are ticked and unticked together. Empty for an index outside the table.
std::vector<std::size_t> TypesSharingMimeType(std::size_t index);

// Out of range indexes give "" (callers check the index first).
std::string Extension(std::size_t index);         // ".wav"
std::string ClassName(std::size_t index);         // the ProgID: "Korvel.wav"
std::string ClassDescription(std::size_t index);  // "Korvel wav File"
// programFolder ends in "/": "<folder>icons/wav.ico".
std::string IconFile(const std::string& programFolder, std::size_t index);
// The player's own icon: "<folder>images/About.png".
std::string ApplicationIconFile(const std::string& programFolder);
// The stock picture for a type whose icon cannot be shown.
std::string UnknownIconFile(const std::string& programFolder);

// The program part of a shell command: the full path in double quotes, with the characters the
// desktop entry format reserves inside quotes (" ` $ \) escaped by a backslash.
std::string QuoteProgram(std::string_view path);
// The inverse for a command that starts with a quoted program; the command itself when it does
// not. `rest` receives what follows the program (with its leading blank).
std::string UnquoteProgram(std::string_view command, std::string* rest = nullptr);

}  // namespace korvel::filetypes
