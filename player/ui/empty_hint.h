#pragma once
// What the video area shows while the playlist is empty and nothing plays: a quiet line on how
// to begin.

class QPainter;
class QRect;
class QString;

namespace korvel::ui {

QString EmptyHintText();
void PaintEmptyHint(QPainter& painter, const QRect& area);

}  // namespace korvel::ui
