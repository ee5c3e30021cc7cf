#pragma once
// The progress bar's preview: while the pointer is over the bar of a playing video, the moment
// under it, its time and (once grabbed) its picture. Pictures are asked of the frame previewer
// port; an answer for a point the pointer has left is dropped.

#include "player/core/events.h"
#include "player/core/frame_previewer.h"

#include <QImage>

#include <cstdint>
#include <string>

namespace korvel::core {

// What the window shows above the bar.
struct PreviewState {
    bool shown = false;
    int x = 0;  // the point of the bar, in its pixels
    double timeMs = 0;
    std::string timeText;  // hh:mm:ss
    // The slot's frame once it came; until then the one before it of the same entry (or none).
    QImage picture;
    bool pictureCurrent = false;  // picture is the frame of this slot
    long long slotMs = -1;        // the moment whose frame stands for timeMs
};

// The entry under the pointer, as the player knows it.
struct PreviewSubject {
    bool playing = false;  // a press on the bar seeks
    const std::string* path = nullptr;
    const std::string* report = nullptr;  // its media information
    double lengthMs = 0;
};

class Preview {
public:
    // previewer may be null: the time is shown without a picture.
    Preview(FramePreviewer* previewer, PlayerEvents& events);

    // The pointer is at x of a bar barWidth pixels wide.
    void Hover(int x, int barWidth, const PreviewSubject& subject);
    // The pointer left the bar, or what played is gone.
    void Leave();

    const PreviewState& state() const { return state_; }

private:
    void answered(std::uint64_t request, QImage picture);

    FramePreviewer* previewer_;
    PlayerEvents& events_;
    PreviewState state_;
    // The frame last asked for, and the number of that request (answers of older ones are dropped).
    std::string path_;
    long long slotMs_ = -1;
    std::uint64_t request_ = 0;
};

}  // namespace korvel::core
