#include "player/ui/progress_bar.h"

#include "player/ui/chrome_layout.h"
#include "player/ui/skin_images.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace korvel::ui {

ProgressBar::ProgressBar(ScaledSkin& skin, QWidget* parent) : QWidget(parent), skin_(skin) {
    setFixedHeight(chrome::kProgressHeight);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);  // the preview follows the pointer
}

void ProgressBar::setFraction(double fraction) {
    fraction_ = fraction;
    const chrome::Rect fill = chrome::ProgressFill(chrome::Rect::at(0, 0, width(), height()), fraction);
    if (fill.width() == filled_) return;
    const int from = std::min(filled_, fill.width()), to = std::max(filled_, fill.width());
    filled_ = fill.width();
    // The fill is stretched, so its whole length changes; the background under it only where
    // the end moved.
    update(QRect(0, fill.top, to, fill.height()).united(QRect(from, 0, to - from, height())));
}

void ProgressBar::resizeEvent(QResizeEvent*) {
    filled_ = chrome::ProgressFill(chrome::Rect::at(0, 0, width(), height()), fraction_).width();
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawSkinImage(painter, skin_, chrome::slot::ProgressBack, 0, 0, width(), height());
    const chrome::Rect fill = chrome::ProgressFill(chrome::Rect::at(0, 0, width(), height()), fraction_);
    if (!fill.empty()) DrawSkinImage(painter, skin_, chrome::slot::ProgressFill, fill.left, fill.top, fill.width(), fill.height());
}

void ProgressBar::mousePressEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    if (event->button() == Qt::LeftButton) Q_EMIT leftButtonAt(x);
    else Q_EMIT otherButtonAt(x);
}

void ProgressBar::mouseMoveEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    screenOrigin_ = (event->globalPosition() - event->position()).toPoint();
    if (event->buttons() & Qt::LeftButton) Q_EMIT leftButtonAt(x);
    if (rect().contains(event->position().toPoint())) Q_EMIT hoveredAt(x);
    else Q_EMIT left();  // dragged off the bar with a button held
}

void ProgressBar::leaveEvent(QEvent*) { Q_EMIT left(); }

void ProgressBar::hideEvent(QHideEvent*) { Q_EMIT left(); }

VolumeSlider::VolumeSlider(ScaledSkin& skin, QWidget* parent) : QWidget(parent), skin_(skin) {
    setFixedSize(chrome::kSliderWidth, chrome::kKnobHeight);
    setCursor(Qt::PointingHandCursor);
}

void VolumeSlider::setKnobLeft(int pixels) {
    if (pixels == knob_) return;
    const QRect before(knob_, 0, chrome::kKnobWidth, height());
    knob_ = pixels;
    update(before.united(QRect(knob_, 0, chrome::kKnobWidth, height())));
}

void VolumeSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawSkinImage(painter, skin_, chrome::slot::Slider, 0, kOverhang, chrome::kSliderWidth, chrome::kSliderHeight);
    DrawSkinImage(painter, skin_, chrome::slot::SliderKnob, knob_, 0, chrome::kKnobWidth, chrome::kKnobHeight);
}

void VolumeSlider::mousePressEvent(QMouseEvent* event) { Q_EMIT pressedAt(static_cast<int>(event->position().x())); }

void VolumeSlider::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() != Qt::NoButton) Q_EMIT pressedAt(static_cast<int>(event->position().x()));
}

}  // namespace korvel::ui
