#pragma once

#include "platform/registry/key_node.h"

#include <string>
#include <string_view>

namespace korvel::registry {

// The text form of one root's tree, one line per key or value:
//
//   ; Korvel registry: HKEY_CLASSES_ROOT
//   [Korvel.mkv\shell\open\command]
//   @ = sz "/opt/korvel/korvel %1"
//   [.mkv]
//   @ = sz "Korvel.mkv"
//   "OldAss" = expand_sz "%HOME%/bin/other"
//
// "[path]" starts a key: names joined by "\", and within a name the bytes "%", "[", "]",
// control bytes and bytes that are not UTF-8 written as %XX; "[]" is the root itself. A value
// line holds its name ("@" for the (default) value, else a quoted string), "=", the type
// ("sz" or "expand_sz") and the quoted data. Inside quotes "\" escapes \\ \" \n \r \t and \xHH;
// control bytes and bytes that are not UTF-8 are written as \xHH, other text as it is.
//
// Reading is forgiving, because the file may have been cut short, edited by hand or
// overwritten with junk: a line that does not parse is skipped (a bad key line, also one whose
// first byte is damaged, takes its values with it), and what remains is kept. Blank lines and
// lines starting with ";" are comments. `understood`, when given, tells whether every line was
// read, so that a caller never writes back a tree that lost part of its file.
KeyNode parseRegistryText(std::string_view text, bool* understood = nullptr);

// `title` goes into the comment on the first line.
std::string formatRegistryText(const KeyNode& root, std::string_view title);

}  // namespace korvel::registry
