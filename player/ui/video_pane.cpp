#include "player/ui/video_pane.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>

namespace korvel::ui {

VideoPane::VideoPane(QWidget* parent) : QFrame(parent) {
    // Every pixel is the paint's own: black, or the picture and black bars beside it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

std::uintptr_t VideoPane::nativeWindow() {
    setAttribute(Qt::WA_NativeWindow);
    announced_ = static_cast<std::uintptr_t>(winId());
    return announced_;
}

bool VideoPane::event(QEvent* event) {
    // Changing a top-level window's flags, or moving the pane to another window, can make its
    // native window anew; the engine's picture went with the old one.
    if (event->type() == QEvent::WinIdChange && announced_ != 0 && testAttribute(Qt::WA_WState_Created)) {
        const auto now = static_cast<std::uintptr_t>(internalWinId());
        if (now != 0 && now != announced_) {
            announced_ = now;
            if (onNativeWindowChanged) onNativeWindowChanged(now);
        }
    }
    return QFrame::event(event);
}

void VideoPane::present(std::shared_ptr<const engine::VideoFrame> frame) {
    {
        std::lock_guard lock(mutex_);
        latest_ = std::move(frame);
    }
    queueUpdate();
}

void VideoPane::clear() {
    {
        std::lock_guard lock(mutex_);
        latest_.reset();
    }
    queueUpdate();
}

void VideoPane::queueUpdate() {
    // One repaint waiting is enough: it paints whichever frame is the latest by then.
    if (updateQueued_.exchange(true)) return;
    QMetaObject::invokeMethod(this, [this] {
        updateQueued_ = false;
        update();
    }, Qt::QueuedConnection);
}

void VideoPane::paintEvent(QPaintEvent* event) {
    std::shared_ptr<const engine::VideoFrame> frame;
    {
        std::lock_guard lock(mutex_);
        frame = latest_;
    }
    QPainter painter(this);
    if (!frame || frame->width <= 0 || frame->height <= 0) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    // The picture keeps its proportions, centred; the rest of the pane is black.
    const QSize fitted = QSize(frame->width, frame->height).scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    for (const QRect& bar : QRegion(rect()).subtracted(target)) painter.fillRect(bar, Qt::black);
    const QImage image(frame->pixels.data(), frame->width, frame->height, frame->bytesPerLine(), QImage::Format_RGB32);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

}  // namespace korvel::ui
