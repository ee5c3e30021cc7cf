#pragma once
// The MIME types of the media types the player accepts, as desktop panels and file managers
// name them.

#include <QStringList>

#include <string_view>

namespace korvel::mpris {

// The MIME type of a media or playlist extension (lower case, no dot); empty for an extension
// the player does not accept.
std::string_view MimeTypeOf(std::string_view extension);

// Every accepted MIME type once: the 24 associable types' first, then the further media types',
// then the playlist files'.
QStringList SupportedMimeTypes();

}  // namespace korvel::mpris
