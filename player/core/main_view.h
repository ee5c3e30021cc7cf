#pragma once
// The narrow interface through which the player's logic talks to its window; the Qt main
// window implements it, tests use a fake.

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::core {

struct ScreenMetrics {
    double twipsPerPixelX = 15;
    double twipsPerPixelY = 15;
    int widthPx = 1024;
    int heightPx = 768;
};

struct PointTwips {
    double left = 0;
    double top = 0;
};

class MainView {
public:
    virtual ~MainView() = default;
    virtual ScreenMetrics screen() const = 0;
    virtual void setWindowSizeTwips(int width, int height) = 0;
    virtual void setMinimumSizeTwips(int width, int height) = 0;
    virtual void setWindowPositionTwips(int left, int top) = 0;
    virtual PointTwips windowPositionTwips() const = 0;
    virtual bool isMaximized() const = 0;
    virtual void setCaption(const std::string& text) = 0;
    virtual void setTopmost(bool on) = 0;
    virtual void flashCaption() = 0;
    // Menu items by key, and the drawn buttons by hit index (0 normal .. 3 disabled).
    virtual void setMenuEnabled(const std::string& key, bool enabled) = 0;
    virtual void setMenuChecked(const std::string& key, bool checked) = 0;
    virtual void setButtonState(int hitIndex, int state) = 0;
    virtual void repaintChrome() = 0;

    // The video frame the engine draws into (a native window id, 0 when there is none).
    virtual std::uintptr_t videoWindow() = 0;
    virtual void showPlaylist(bool visible) = 0;
    // The engine asks for (or leaves) full screen: the video frame fills the screen.
    virtual void setVideoFullScreen(bool on) = 0;

    // Position and speed feedback.
    virtual void setRateLabel(const std::string& text, bool visible) = 0;
    virtual void setTimeLabel(const std::string& text) = 0;
    // What the player is busy with ("Adding 3 of 40..."); "" when nothing.
    virtual void setStatusText(const std::string& text) = 0;
    virtual int progressBarWidth() const = 0;  // pixels of the whole bar
    virtual void setProgressWidth(int pixels) = 0;
    virtual int volumeSliderInnerWidth() const = 0;
    virtual void setVolumeKnobLeft(int pixels) = 0;

    // The multi-select open dialog; filter in the "name|patterns|name|patterns" form. Returns
    // the chosen full paths in the dialog's order, none when cancelled.
    virtual std::vector<std::string> showOpenDialog(const std::string& title, const std::string& filter,
                                                    const std::string& initialFolder) = 0;
};

}  // namespace korvel::core
