#pragma once
// The video frame (`fraVideo`): black, and where the video is drawn. On X11 the engine draws
// into its native window; where there is none to give (Wayland) it paints the frames the engine
// hands over. Whenever its native window is made anew, the new one is announced at once, so the
// engine never keeps drawing into a window that is gone.

#include "platform/engine/video_frames.h"

#include <QFrame>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace korvel::ui {

class VideoPane : public QFrame, public engine::FrameSink {
    Q_OBJECT
public:
    explicit VideoPane(QWidget* parent = nullptr);

    // Its own native window for the engine to draw into (made on the first call).
    std::uintptr_t nativeWindow();
    // Called with the new native window each time it is made anew after the first.
    std::function<void(std::uintptr_t)> onNativeWindowChanged;

    // engine::FrameSink, called on the engine's threads.
    void present(std::shared_ptr<const engine::VideoFrame> frame) override;
    void clear() override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void queueUpdate();

    std::mutex mutex_;
    std::shared_ptr<const engine::VideoFrame> latest_;  // guarded by mutex_
    std::atomic<bool> updateQueued_{false};
    std::uintptr_t announced_ = 0;
};

}  // namespace korvel::ui
