#include "player/ui/progress_bar.h"

#include <QMouseEvent>
#include <QPainter>

namespace korvel::ui {

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(10);
    setCursor(Qt::PointingHandCursor);
}

void ProgressBar::setFilledWidth(int pixels) {
    filled_ = std::clamp(pixels, 0, width());
    update();
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x50, 0x56, 0x60));
    painter.fillRect(QRect(0, 0, filled_, height()), QColor(0x4a, 0x9e, 0xe8));
}

void ProgressBar::mousePressEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    if (event->button() == Qt::LeftButton) Q_EMIT leftButtonAt(x);
    else Q_EMIT otherButtonAt(x);
}

void ProgressBar::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) Q_EMIT leftButtonAt(static_cast<int>(event->position().x()));
}

VolumeSlider::VolumeSlider(QWidget* parent) : QWidget(parent) { setFixedSize(110, 14); }

void VolumeSlider::setKnobLeft(int pixels) {
    knob_ = pixels;
    update();
}

void VolumeSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(3, height() / 2 - 1, width() - 6, 3), QColor(0x80, 0x86, 0x90));
    painter.fillRect(QRect(knob_, 1, 6, height() - 2), QColor(0xe8, 0xe8, 0xe8));
}

void VolumeSlider::mousePressEvent(QMouseEvent* event) { Q_EMIT pressedAt(static_cast<int>(event->position().x())); }

void VolumeSlider::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() != Qt::NoButton) Q_EMIT pressedAt(static_cast<int>(event->position().x()));
}

}  // namespace korvel::ui
