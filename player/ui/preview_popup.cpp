/*
 * Shows the progress bar's preview as a borderless tip window. Each showAt stores the picture and
 * time, lays the box out around them, places it on the pointer's screen and asks for a repaint;
 * paintEvent then draws from that stored state alone. The skin pictures are held by reference, so
 * they have to outlive the popup.
 */
#include "player/ui/preview_popup.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace korvel::ui {

namespace {
const QColor kBoxBackground(0x16, 0x19, 0x1e);  // the panel's
const QColor kTimeColour(0xc8, 0xcc, 0xd4);     // the time label's

QRect toQRect(const chrome::Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }
}  // namespace

PreviewPopup::PreviewPopup(const SkinImages& skin, QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), skin_(skin) {
    setObjectName(QStringLiteral("progressPreview"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt no longer clears the background first, so paintEvent has to cover every pixel; its first
    // fill over the whole rect does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont font(QStringLiteral("Tahoma"), 9);
    font.setBold(true);
    setFont(font);
}

void PreviewPopup::showAt(const QImage& picture, const QString& time, int pointerX, int barTop, int barBottom) {
    picture_ = picture;
    time_ = time;
    layout_ = preview::LayOut(picture.width(), picture.height(), fontMetrics().horizontalAdvance(time));
    const QScreen* screen = QGuiApplication::screenAt(QPoint(pointerX, barTop));
    // No screen contains the point, so the owner's screen bounds the box; without one either, the
    // huge area leaves the position practically unlimited.
    if (!screen && parentWidget()) screen = parentWidget()->screen();
    const QRect area = screen ? screen->geometry() : QRect(-100000, -100000, 200000, 200000);
    const chrome::Rect place = preview::Place(pointerX, barTop, barBottom, layout_.width, layout_.height,
                                              chrome::Rect::at(area.x(), area.y(), area.width(), area.height()));
    setGeometry(toQRect(place));
    // Later calls, while the box is up, just move and repaint it.
    if (!isVisible()) show();
    update();
}

void PreviewPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The frame in the colour of the bar's played part, the inside in the panel's.
    painter.fillRect(rect(), kTimeColour);  // where the skin has no picture for it
    DrawSkinImage(painter, skin_, chrome::slot::ProgressFill, 0, 0, width(), height());
    const int frame = preview::kFrame;
    painter.fillRect(QRect(frame, frame, width() - 2 * frame, height() - 2 * frame), kBoxBackground);
    // With no picture yet, the layout has reserved the empty size and the panel colour shows
    // there.
    if (!picture_.isNull()) painter.drawImage(toQRect(layout_.picture), picture_);
    painter.setPen(kTimeColour);
    painter.drawText(toQRect(layout_.text), Qt::AlignCenter, time_);
}

}  // namespace korvel::ui
