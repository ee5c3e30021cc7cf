/*
 * Two skin-drawn controls that turn mouse and key input into signals and hold just what they need
 * to paint themselves. Neither moves its own fill or knob on input: a press or drag goes out as a
 * signal, and the display changes when setFraction or setKnobLeft is called. Both draw through a
 * ScaledSkin held by reference, which has to outlive them.
 */
#include "player/ui/progress_bar.h"

#include "player/ui/chrome_layout.h"
#include "player/ui/skin_images.h"
#include "player/ui/skin_style.h"

#include <QKeyEvent>

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace korvel::ui {

ProgressBar::ProgressBar(ScaledSkin& skin, QWidget* parent) : QWidget(parent), skin_(skin) {
    setFixedHeight(chrome::kProgressHeight);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);  // the preview follows the pointer
    setFocusPolicy(Qt::TabFocus);
}

void ProgressBar::setFraction(double fraction) {
    fraction_ = fraction;
    const chrome::Rect fill = chrome::ProgressFill(chrome::Rect::at(0, 0, width(), height()), fraction);
    // The fraction is stored before this return, so a change too small to move the fill by a whole
    // pixel costs no repaint yet still counts at the next resize.
    if (fill.width() == filled_) return;
    // Going from 100 to 103 pixels or back gives from 100 and to 103 alike, so growing and
    // shrinking share one repaint.
    const int from = std::min(filled_, fill.width()), to = std::max(filled_, fill.width());
    filled_ = fill.width();
    // The fill is stretched, so its whole length changes; the background under it only where
    // the end moved.
    update(QRect(0, fill.top, to, fill.height()).united(QRect(from, 0, to - from, height())));
}

void ProgressBar::resizeEvent(QResizeEvent*) {
    // The same fraction covers another number of pixels at the new width. A stale count here could
    // match the next fill by chance and make setFraction skip a needed repaint.
    filled_ = chrome::ProgressFill(chrome::Rect::at(0, 0, width(), height()), fraction_).width();
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawSkinImage(painter, skin_, chrome::slot::ProgressBack, 0, 0, width(), height());
    const chrome::Rect fill = chrome::ProgressFill(chrome::Rect::at(0, 0, width(), height()), fraction_);
    if (!fill.empty()) DrawSkinImage(painter, skin_, chrome::slot::ProgressFill, fill.left, fill.top, fill.width(), fill.height());
    if (hasFocus()) skin::DrawFocusRing(painter, rect());
}

void ProgressBar::mousePressEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    if (event->button() == Qt::LeftButton) Q_EMIT leftButtonAt(x);
    else Q_EMIT otherButtonAt(x);
}

void ProgressBar::mouseMoveEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    // Global (500, 300) minus local (20, 5) puts the bar's corner at (480, 295). It is stored
    // before the signals go out, so a slot that calls screenOrigin() gets this event's value.
    screenOrigin_ = (event->globalPosition() - event->position()).toPoint();
    // Qt keeps sending moves to the pressed widget during a drag, so x can be negative or beyond
    // the width; receivers have to allow for that.
    if (event->buttons() & Qt::LeftButton) Q_EMIT leftButtonAt(x);
    if (rect().contains(event->position().toPoint())) Q_EMIT hoveredAt(x);
    else Q_EMIT left();  // dragged off the bar with a button held
}

void ProgressBar::leaveEvent(QEvent*) { Q_EMIT left(); }

// The bar can be hidden with the pointer still over it, so hiding ends the hover as well.
void ProgressBar::hideEvent(QHideEvent*) { Q_EMIT left(); }

VolumeSlider::VolumeSlider(ScaledSkin& skin, QWidget* parent) : QWidget(parent), skin_(skin) {
    setFixedSize(chrome::kSliderWidth, chrome::kKnobHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

namespace {
// +1 for the keys that raise the volume, -1 for those that lower it, 0 for others.
int StepOf(const QKeyEvent& key) {
    // Arrows on the numeric keypad carry KeypadModifier and still count; Ctrl+Right, for one,
    // gives 0.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return 0;
    switch (key.key()) {
    case Qt::Key_Right: case Qt::Key_Up: return 1;
    case Qt::Key_Left: case Qt::Key_Down: return -1;
    default: return 0;
    }
}
}  // namespace

bool VolumeSlider::event(QEvent* event) {
    // Qt sends this event before it tries shortcuts. Accepting it makes the arrow arrive as an
    // ordinary key press, so a window shortcut on the same key does not take it. The type test
    // comes first because the cast holds for key events alone.
    if (event->type() == QEvent::ShortcutOverride && StepOf(*static_cast<QKeyEvent*>(event)) != 0) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void VolumeSlider::keyPressEvent(QKeyEvent* event) {
    if (const int step = StepOf(*event)) Q_EMIT stepped(step);
    else QWidget::keyPressEvent(event);
}

void VolumeSlider::setKnobLeft(int pixels) {
    if (pixels == knob_) return;
    const QRect before(knob_, 0, chrome::kKnobWidth, height());
    knob_ = pixels;
    // Old and new knob places go into one rectangle, so the knob is erased where it was and drawn
    // where it is.
    update(before.united(QRect(knob_, 0, chrome::kKnobWidth, height())));
}

void VolumeSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawSkinImage(painter, skin_, chrome::slot::Slider, 0, kOverhang, chrome::kSliderWidth, chrome::kSliderHeight);
    DrawSkinImage(painter, skin_, chrome::slot::SliderKnob, knob_, 0, chrome::kKnobWidth, chrome::kKnobHeight);
    if (hasFocus()) skin::DrawFocusRing(painter, rect());
}

void VolumeSlider::mousePressEvent(QMouseEvent* event) { Q_EMIT pressedAt(static_cast<int>(event->position().x())); }

void VolumeSlider::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() != Qt::NoButton) Q_EMIT pressedAt(static_cast<int>(event->position().x()));
}

}  // namespace korvel::ui
