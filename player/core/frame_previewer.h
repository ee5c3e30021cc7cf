#pragma once
// Where the progress bar's preview pictures come from: a frame of a file near a moment, grabbed
// elsewhere (worker threads in the player) and handed back on the player's thread.

#include <QImage>

#include <functional>
#include <string>

namespace korvel::core {

class FramePreviewer {
public:
    // The picture; a null image when the file has none to give there.
    using Done = std::function<void(QImage)>;
    virtual ~FramePreviewer() = default;
    // Asks for the frame of path at timeMs (a keyframe near it will do). done runs on the
    // caller's thread, later or at once; a newer request supersedes this one, whose answer may
    // then never come.
    virtual void Request(const std::string& path, long long timeMs, Done done) = 0;
    // Drops the request not yet answered: nothing is shown any more.
    virtual void Cancel() = 0;
};

}  // namespace korvel::core
