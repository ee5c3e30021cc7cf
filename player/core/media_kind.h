#pragma once
// What an entry's media information says about it.

#include <string_view>

namespace korvel::core {

// True when the information lists sound streams and no picture stream: the window shows the
// audio logo while it plays, and there is no picture to keep the screen awake for or to take.
// Information that names no stream (a disc, a probe that failed) counts as video.
bool IsSoundOnly(std::string_view mediaInformation);
// True when the information lists a picture stream (a disc or a failed probe lists none).
bool NamesPictureStream(std::string_view mediaInformation);

}  // namespace korvel::core
