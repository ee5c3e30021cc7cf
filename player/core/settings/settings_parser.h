#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "player/core/settings/settings.h"

namespace korvel::core {

// Longest field accepted, in bytes, quotes and blanks included. Folder paths stay well below
// it; anything longer is not a settings file, and the cap keeps a huge line from being read.
inline constexpr std::size_t kMaxFieldBytes = 8192;

// Hands the parser the input one byte at a time, so a file is read only as far as the 46
// fields need.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual int Next() = 0;  // the next byte (0-255) or kEndOfInput
    virtual int Peek() = 0;  // the same without consuming it
    static constexpr int kEndOfInput = -1;
};

// Reads the fields of "Config.cfg" in table order. Fields end at a line end (CR LF, CR or LF)
// or at a ","; blanks before a field are skipped. A number is a plain decimal integer within
// its field's type, blanks around it allowed. A string is its text; one that starts with '"'
// runs to the closing quote (commas included) and the rest of its field is ignored.
// Returns nullopt for fewer than 46 fields, a bad number, a control byte in a string or a
// field longer than kMaxFieldBytes. Anything after the 46th field is not read.
std::optional<Settings> ParseSettings(ByteSource& source);
std::optional<Settings> ParseSettings(std::string_view text);

}  // namespace korvel::core
