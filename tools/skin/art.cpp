/*
 * Draws the skin's pictures with QPainter from a file name, a button state, a size and a scale.
 * The public entry point picks the image format, prepares a scaled painter and hands over either
 * to the button code, which depends on the state, or to a table of state-free drawings. Glyphs are
 * built as paths around the origin and moved into place by the button faces, which add glow,
 * shadow and ink. The colour constants and the panel's fixed height are shared, so neighbouring
 * pieces match where they meet. The application icon is the logo from the same table, and a second
 * routine writes that logo as SVG text.
 */
#include "tools/skin/art.h"

#include <QConicalGradient>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>

namespace korvel::skin {
namespace {

// One palette for the whole skin: graphite surfaces with the faint violet cast of the menu bar
// (103, 97, 111) and one teal accent taken from the menu's highlight (103, 119, 118).
const QColor kAccent(0x2e, 0xc9, 0xb8);
const QColor kAccentLight(0x86, 0xf5, 0xe8);
const QColor kAccentDeep(0x15, 0x86, 0x7b);
// The next three are the inks of a glyph at rest, pressed and disabled; a hovered glyph takes
// kAccentLight. glyphColor() makes the choice.
const QColor kGlyph(0xe6, 0xea, 0xee);
const QColor kGlyphPressed(0x36, 0xb8, 0xaa);
const QColor kGlyphDisabled(0x57, 0x54, 0x5e);
const QColor kOutline(0x08, 0x08, 0x0b);
const QColor kTitleTop(0x36, 0x33, 0x3c);
const QColor kTitleBottom(0x29, 0x27, 0x2e);
const QColor kBorder(0x29, 0x27, 0x2e);
const QColor kClient(0x17, 0x16, 0x1b);
const QColor kPanelTop(0x31, 0x2e, 0x37);
const QColor kPanelBottom(0x1c, 0x1b, 0x20);
const QColor kMenu(103, 97, 111);
const QColor kRule(0x55, 0x50, 0x5c);
const QColor kCloseRed(0xd9, 0x44, 0x52);

// The panel's gradient and its bottom rows are placed by this number and not by the picture's own
// height. A panel piece has to be 147 high for its closing rows, 145 and 146, to lie on its lower
// edge.
constexpr double kPanelHeight = 147;

// Takes the colour by value, so the shared constants keep their own alpha. The alpha runs from 0,
// clear, to 1, solid.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

QColor white(double alpha) { return withAlpha(Qt::white, alpha); }
QColor black(double alpha) { return withAlpha(Qt::black, alpha); }

// A filled rectangle on whole coordinates covers exactly one pixel row. A one-pixel pen line at
// the same y would straddle two rows and blur under antialiasing. At scale 2 the row becomes two
// pixels high.
void row(QPainter& p, double y, double width, const QColor& color) { p.fillRect(QRectF(0, y, width, 1), color); }
void column(QPainter& p, double x, double top, double height, const QColor& color) {
    p.fillRect(QRectF(x, top, 1, height), color);
}

// Declared ahead because drawSlider() uses it before the glyph section defines it.
QPainterPath rounded(const QPainterPath& path, double radius);

// ---- surfaces ---------------------------------------------------------------------------

// The bottom panel's gradient, sampled from panel row `top` on, so that pieces laid over the
// panel (the progress bar's groove) continue it without a seam.
void fillPanel(QPainter& p, QRectF area, double top) {
    // The gradient starts above the piece by the rows skipped. With top = 38 it runs from -38 to
    // 109, so the piece's row 0 gets the colour at 38 / 147, about 0.26 of the way down, just as
    // the panel does there.
    QLinearGradient gradient(0, -top, 0, kPanelHeight - top);
    gradient.setColorAt(0, kPanelTop);
    gradient.setColorAt(0.45, QColor(0x27, 0x25, 0x2c));
    gradient.setColorAt(1, kPanelBottom);
    p.fillRect(area, gradient);
}

// The panel's rows that are the same across its width: the lip under the client area and the
// window's outer edge at the bottom.
void panelRows(QPainter& p, double width) {
    // Drawn after the gradient, since the light and dark rows are partly transparent and tint what
    // lies under them.
    row(p, 0, width, kOutline);
    row(p, 1, width, white(0.09));
    row(p, kPanelHeight - 2, width, black(0.25));
    row(p, kPanelHeight - 1, width, kOutline);
}

void drawPanelMiddle(QPainter& p, QSizeF s) {
    fillPanel(p, QRectF(QPointF(0, 0), s), 0);
    panelRows(p, s.width());
}

void drawPanelEnd(QPainter& p, QSizeF s, bool left) {
    drawPanelMiddle(p, s);
    // The end is the middle piece with two columns laid over it, so it joins the middle without a
    // step. The left and right ends mirror each other.
    const double outer = left ? 0 : s.width() - 1;
    const double inner = left ? 1 : s.width() - 2;
    column(p, outer, 0, s.height(), kOutline);
    // Starts at row 2 and is three rows shorter than the picture, so at 147 high it covers rows 2
    // to 145 and leaves the top two rows and the bottom outline untouched.
    column(p, inner, 2, s.height() - 3, white(0.05));
}

void drawBorder(QPainter& p, QSizeF s, bool left) {
    p.fillRect(QRectF(QPointF(0, 0), s), kBorder);
    const double w = s.width();
    const double h = s.height();
    // across the border: outer edge, a faint light line, the surface, a shadow into the client
    column(p, left ? 0 : w - 1, 0, h, kOutline);
    // The columns are counted from the window's outer side, so the right border mirrors the left.
    // Four columns are used, and a border narrower than that would have them overlap.
    column(p, left ? 1 : w - 2, 0, h, white(0.05));
    column(p, left ? w - 2 : 1, 0, h, black(0.22));
    column(p, left ? w - 1 : 0, 0, h, black(0.55));
}

void drawClient(QPainter& p, QSizeF s) { p.fillRect(QRectF(QPointF(0, 0), s), kClient); }

void drawTitleBar(QPainter& p, QSizeF s) {
    // Unlike the panel, this gradient spans the height asked for, so a title bar of another height
    // still shows both end colours.
    QLinearGradient gradient(0, 0, 0, s.height());
    gradient.setColorAt(0, kTitleTop);
    gradient.setColorAt(1, kTitleBottom);
    p.fillRect(QRectF(QPointF(0, 0), s), gradient);
    row(p, 0, s.width(), kOutline);
    row(p, 1, s.width(), white(0.08));
    row(p, s.height() - 1, s.width(), QColor(0x1a, 0x19, 0x1e));
}

// The strip the menu bar sits on: the menu bar's own colour, so the bar and the strip meet
// without an edge.
void drawMenuStrip(QPainter& p, QSizeF s) {
    p.fillRect(QRectF(QPointF(0, 0), s), kMenu);
    // lighter(112) gives 112 per cent of the brightness and darker(118) divides it by 1.18.
    // Deriving both from kMenu keeps the edges in tune if that colour changes.
    row(p, 0, s.width(), kMenu.lighter(112));
    row(p, s.height() - 2, s.width(), kMenu.darker(118));
    row(p, s.height() - 1, s.width(), kMenu.darker(118));
}

// Bottom band of the dialogs: the border's surface closed by the window's outer edge.
void drawBottomBand(QPainter& p, QSizeF s, bool leftEdge, bool rightEdge) {
    const double w = s.width();
    const double h = s.height();
    p.fillRect(QRectF(QPointF(0, 0), s), kBorder);
    // The shadow and the outline run the full width first; the side columns are then laid over
    // their ends.
    row(p, h - 2, w, black(0.22));
    row(p, h - 1, w, kOutline);
    if (leftEdge) {
        column(p, 0, 0, h, kOutline);
        // Stops two rows short of the bottom, so the light line does not brighten the shadow and
        // outline rows.
        column(p, 1, 0, h - 2, white(0.05));
    }
    if (rightEdge) {
        column(p, w - 1, 0, h, kOutline);
        column(p, w - 2, 0, h - 2, white(0.05));
    }
}

// The dialogs' rules: a light line over its shadow, on nothing.
void drawHorizontalRule(QPainter& p, QSizeF s) {
    // The rows are fixed, so the picture must be at least 9 high. The rest stays transparent, and
    // drawTab() relies on row 7 for its join.
    row(p, 7, s.width(), kRule);
    row(p, 8, s.width(), black(0.45));
}

void drawVerticalRule(QPainter& p, QSizeF s) {
    // The light column is 6 here, while the horizontal rule has its light row at 7, so the two
    // offsets are not interchangeable.
    column(p, 6, 0, s.height(), kRule);
    column(p, 7, 0, s.height(), black(0.45));
}

// A tab of the options dialog: an outline open at the bottom whose sides land on the rule
// under the tabs (row 7 of the rule, at the tab's last row) at the ends of the rule's gap.
void drawTab(QPainter& p, QSizeF s) {
    // The halves put a one-pixel pen in the middle of a pixel: 7.5 fills column 7 and 83.5 fills
    // column 83. Both sides are fixed whatever width is asked for, so the picture has to be at
    // least 84 wide.
    const double left = 7.5;
    const double right = 83.5;
    const double top = 0.5;
    const double bottom = s.height();
    const double radius = 6;
    QPainterPath outline;
    // Runs up the left side, over the top and down the right side, and is left unclosed. Filling
    // closes it implicitly, while drawing it strokes no line along the bottom.
    outline.moveTo(left, bottom);
    outline.lineTo(left, top + radius);
    // Qt counts angles counterclockwise from three o'clock. The arc starts at 180, the left side,
    // and turns -90, clockwise, to reach the top edge.
    outline.arcTo(QRectF(left, top, 2 * radius, 2 * radius), 180, -90);
    outline.lineTo(right - radius, top);
    outline.arcTo(QRectF(right - 2 * radius, top, 2 * radius, 2 * radius), 90, -90);
    outline.lineTo(right, bottom);
    QLinearGradient fill(0, 0, 0, bottom);
    fill.setColorAt(0, white(0.09));
    // Nearly clear at the bottom, so the tab fades into the page below it.
    fill.setColorAt(1, white(0.015));
    p.fillPath(outline, fill);
    // The outline comes after the fill, so the fill does not tint the inner half of the line.
    p.setPen(QPen(kRule, 1));
    p.drawPath(outline);
    p.setPen(QPen(white(0.07), 1));
    // At y = 1.5 this lights pixel row 1, just under the outline, and only between the two rounded
    // corners: x from 13.5 to 77.5.
    p.drawLine(QPointF(left + radius, top + 1), QPointF(right - radius, top + 1));
}

// The progress bar's track: the panel's own rows around a groove where the fill lies
// (9 rows from row 2, the fill's place).
constexpr double kProgressTop = 38;  // the bar's row in the bottom panel

void drawProgressTrack(QPainter& p, QSizeF s) {
    // The panel's gradient is painted first, from row 38 on, so the rows outside the groove match
    // the panel around the bar.
    fillPanel(p, QRectF(QPointF(0, 0), s), kProgressTop);
    const QRectF groove(0, 2, s.width(), 9);
    p.fillRect(groove, QColor(0x0c, 0x0c, 0x0f));
    // Darker than the groove at its upper edge, then lighter towards row 10, which makes the
    // groove look sunk. Row 11 lies below it and catches the light.
    row(p, 2, s.width(), QColor(0x05, 0x05, 0x07));
    row(p, 3, s.width(), QColor(0x10, 0x10, 0x13));
    row(p, 10, s.width(), QColor(0x15, 0x14, 0x18));
    row(p, 11, s.width(), white(0.08));
}

void drawProgressFill(QPainter& p, QSizeF s) {
    QLinearGradient gradient(0, 0, 0, s.height());
    gradient.setColorAt(0, kAccentLight);
    gradient.setColorAt(0.35, kAccent);
    gradient.setColorAt(1, kAccentDeep);
    p.fillRect(QRectF(QPointF(0, 0), s), gradient);
    // The highlight and the shadow are laid over the gradient's first and last row, whatever
    // height is asked for.
    row(p, 0, s.width(), white(0.35));
    row(p, s.height() - 1, s.width(), black(0.25));
}

// The volume slider: a ramp that grows to the right under the knob's travel (its left edge
// goes from 0 to the width less 10), turning from graphite to the accent as it grows.
void drawSlider(QPainter& p, QSizeF s) {
    // The ramp is a triangle with no height at the left and 7 at the right, 9.5 - 2.5. Rounding it
    // by 1 pushes its outline out by 1 on each side, so the margins here are wider than those
    // seen.
    const double left = 4;
    const double right = s.width() - 4;
    const double bottom = 9.5;
    QPainterPath ramp;
    ramp.moveTo(left, bottom);
    ramp.lineTo(right, bottom);
    ramp.lineTo(right, 2.5);
    ramp.closeSubpath();
    const QPainterPath body = rounded(ramp, 1);
    // A faint light copy one pixel lower goes down first; only its lower edge shows once the ramp
    // is drawn over it.
    p.fillPath(body.translated(0, 1), white(0.07));
    QLinearGradient fill(left, 0, right, 0);
    fill.setColorAt(0, QColor(0x2f, 0x2c, 0x35));
    fill.setColorAt(1, QColor(0x3f, 0x7f, 0x78));
    p.setPen(QPen(kOutline, 1));
    p.setBrush(fill);
    p.drawPath(body);
}

void drawSliderKnob(QPainter& p, QSizeF s) {
    // Ends one pixel above the picture's bottom, 0.5 + height - 1.5 = height - 1, which leaves
    // room for the shadow moved down by 1.
    const QRectF body(1, 0.5, s.width() - 2, s.height() - 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(black(0.45));
    p.drawRoundedRect(body.translated(0, 1), 3.5, 3.5);
    QLinearGradient fill(0, body.top(), 0, body.bottom());
    fill.setColorAt(0, QColor(0xf4, 0xf6, 0xf8));
    fill.setColorAt(1, QColor(0xb4, 0xba, 0xc2));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0x10, 0x10, 0x14), 0.8));
    p.drawRoundedRect(body, 3.5, 3.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    // A mark 2 wide in the middle of the knob. It starts at row 4 and ends 5 above the bottom: for
    // a height of 15 it is 6 high, rows 4 to 10.
    p.drawRoundedRect(QRectF(s.width() / 2 - 1, 4, 2, s.height() - 9), 1, 1);
}

// ---- glyphs -----------------------------------------------------------------------------

// A glyph is a path centred on the origin; the button places it.
QPainterPath triangle(double width, double height, bool right) {
    QPainterPath path;
    // The sign mirrors the triangle from left to right. For 10 by 8 pointing right the corners are
    // (-5, -4), (5, 0) and (-5, 4); pointing left each x changes sign. Either way its box is
    // centred on the origin.
    const double d = right ? 1 : -1;
    path.moveTo(-d * width / 2, -height / 2);
    path.lineTo(d * width / 2, 0);
    path.lineTo(-d * width / 2, height / 2);
    path.closeSubpath();
    return path;
}

// Softens the corners of a filled glyph by the radius given.
QPainterPath rounded(const QPainterPath& path, double radius) {
    // Joins the shape with a stroke along its own edge. Half of the stroke's width lies outside,
    // so the result is larger by the radius on each side. Callers wanting an exact size take twice
    // the radius off first, as playGlyph() does with size - 2 and a radius of 1.
    QPainterPathStroker stroker;
    stroker.setWidth(2 * radius);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    return path.united(stroker.createStroke(path)).simplified();
}

// A stroked line glyph turned into a fillable outline.
QPainterPath stroked(const QPainterPath& path, double width, Qt::PenCapStyle cap = Qt::RoundCap) {
    // The result is an area and no longer a line. That lets the glyphs join it to filled shapes
    // with united(), and lets the buttons paint it with one fillPath() for the shadow and one for
    // the ink.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(cap);
    return stroker.createStroke(path);
}

// For size 22 the triangle is 16.92 by 20 before rounding and 18.92 by 22 after. The mean of its
// corners lies a sixth of its width left of the origin, about -2.8, and the shift of 1.76 to the
// right makes up for part of that.
QPainterPath playGlyph(double size) {
    // the triangle's centroid sits a little right of its box centre; shift for the eye
    return rounded(triangle(size * 0.86 - 2, size - 2, true), 1).translated(size * 0.08, 0);
}

QPainterPath pauseGlyph(double size) {
    QPainterPath path;
    // For size 11 each bar is 3.3 wide: the left one spans -4.4 to -1.1 and the right one 1.1 to
    // 4.4, which leaves a gap of 2.2.
    const double bar = size * 0.3;
    path.addRoundedRect(QRectF(-size * 0.4, -size / 2, bar, size), 1.2, 1.2);
    path.addRoundedRect(QRectF(size * 0.4 - bar, -size / 2, bar, size), 1.2, 1.2);
    return path;
}

QPainterPath stopGlyph(double size) {
    QPainterPath path;
    path.addRoundedRect(QRectF(-size / 2, -size / 2, size, size), 1.8, 1.8);
    return path;
}

// Skip to the next or previous item: a triangle against a bar.
QPainterPath skipGlyph(double height, bool forward) {
    // For height 13, going forward, w is 10.14. The rounded triangle spans about -5.57 to 2.17 and
    // the bar 2.87 to 5.07, so a gap of 0.7 stays between them. The 1.4 taken off the height is
    // what rounding by 0.7 adds back.
    const double w = height * 0.78;
    const double bar = 2.2;
    QPainterPath path = rounded(triangle(w - bar - 1.6, height - 1.4, forward), 0.7);
    path.translate(forward ? -bar / 2 - 0.6 : bar / 2 + 0.6, 0);
    QPainterPath barPath;
    barPath.addRoundedRect(QRectF(forward ? w / 2 - bar : -w / 2, -height / 2, bar, height), 0.9, 0.9);
    return path.united(barPath);
}

// Seek: two triangles one after the other.
QPainterPath seekGlyph(double height, bool forward) {
    // For height 12.5 the rounded triangle is 8.5 wide, and the copies sit 4.165 to either side.
    // They are thus 8.33 apart, slightly less than one width, so they touch and united() makes one
    // shape of them.
    const double w = height * 0.68;
    QPainterPath one = rounded(triangle(w - 1.4, height - 1.4, forward), 0.7);
    const double shift = w * 0.5;
    return one.translated(-shift * 0.98 + (forward ? 0 : 0), 0).united(one.translated(shift * 0.98, 0));
}

QPainterPath fullScreenGlyph(double width, double height, double stroke) {
    const double x = width / 2;
    const double y = height / 2;
    const double arm = std::min(width, height) * 0.36;
    QPainterPath path;
    // Each pair holds the signs of one corner, so the same three points serve all four. For 15 by
    // 12 the arm is 4.32, and the pair (-1, -1) gives (-7.5, -1.68), (-7.5, -6) and (-3.18, -6).
    // Only the first pair names its type; the others follow from it.
    for (const auto& [sx, sy] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
        path.moveTo(sx * x, sy * (y - arm));
        path.lineTo(sx * x, sy * y);
        path.lineTo(sx * (x - arm), sy * y);
    }
    return stroked(path, stroke);
}

QPainterPath infoGlyph(double radius, double stroke) {
    QPainterPath ring;
    ring.addEllipse(QPointF(0, 0), radius, radius);
    // The ring is stroked before the dot and stem are joined to it, so its inside stays open.
    QPainterPath path = stroked(ring, stroke);
    QPainterPath dot;
    dot.addEllipse(QPointF(0, -radius * 0.44), stroke * 0.72, stroke * 0.72);
    QPainterPath stem;
    // For radius 7.5 and stroke 1.6 the dot ends at about -2.1 and the stem's round cap starts at
    // about -1.4, so the two stay apart.
    stem.moveTo(0, -radius * 0.08);
    stem.lineTo(0, radius * 0.5);
    return path.united(dot).united(stroked(stem, stroke * 1.05));
}

QPainterPath playListGlyph(double width, double stroke) {
    QPainterPath lines;
    const double left = -width / 2;
    const double gap = width * 0.3;
    lines.moveTo(left, -gap);
    lines.lineTo(width / 2, -gap);
    lines.moveTo(left, 0);
    lines.lineTo(width / 2, 0);
    lines.moveTo(left, gap);
    // The third line is cut short to make room for the mark. For width 14 it ends at -0.7, and the
    // triangle centred on 5.32 begins at about 2.7.
    lines.lineTo(left + width * 0.45, gap);
    QPainterPath path = stroked(lines, stroke);
    QPainterPath mark = rounded(triangle(width * 0.3, width * 0.36, true), 0.5);
    return path.united(mark.translated(width / 2 - width * 0.12, gap));
}

QPainterPath discGlyph(double radius, double stroke) {
    QPainterPath rings;
    rings.addEllipse(QPointF(0, 0), radius, radius);
    rings.addEllipse(QPointF(0, 0), radius * 0.3, radius * 0.3);
    QPainterPath shine;
    const QRectF arc(-radius * 0.64, -radius * 0.64, radius * 1.28, radius * 1.28);
    // arcMoveTo() starts a new figure on the arc itself; without it a line from the origin would
    // be drawn to the arc's start. The arc covers 100 to 170 degrees, the upper left of the disc.
    shine.arcMoveTo(arc, 100);
    shine.arcTo(arc, 100, 70);
    return stroked(rings, stroke).united(stroked(shine, stroke * 0.8));
}

QPainterPath folderGlyph(double width, double stroke) {
    const double w = width / 2;
    const double h = width * 0.4;
    QPainterPath back;
    // The back is left open, because the flap in front covers its lower right side. For width 15
    // it stops at y = -1.5, just above the flap's top edge at -0.9.
    back.moveTo(-w, h);
    back.lineTo(-w, -h);
    back.lineTo(-w * 0.25, -h);
    back.lineTo(-w * 0.05, -h + width * 0.14);
    back.lineTo(w * 0.8, -h + width * 0.14);
    back.lineTo(w * 0.8, -h + width * 0.3);
    QPainterPath front;
    // The flap's top is shifted to the right of its bottom, so the folder looks open. Its top
    // right corner reaches 0.5 beyond half of the width.
    front.moveTo(-w, h);
    front.lineTo(-w * 0.62, -h + width * 0.34);
    front.lineTo(w + 0.5, -h + width * 0.34);
    front.lineTo(w * 0.66, h);
    front.closeSubpath();
    return stroked(back, stroke).united(stroked(front, stroke));
}

QPainterPath speakerBody(double size) {
    QPainterPath path;
    const double h = size / 2;
    // A narrow box at the left widening into a cone that faces right. The shape is not centred: it
    // spans -h to 0.15 h, and the two sound glyphs shift it further left to make room for their
    // signs.
    path.moveTo(-h, -h * 0.36);
    path.lineTo(-h * 0.45, -h * 0.36);
    path.lineTo(h * 0.15, -h);
    path.lineTo(h * 0.15, h);
    path.lineTo(-h * 0.45, h * 0.36);
    path.lineTo(-h, h * 0.36);
    path.closeSubpath();
    return rounded(path, 0.6);
}

QPainterPath soundOnGlyph(double size, double stroke) {
    QPainterPath waves;
    const QPointF centre(size * 0.05, 0);
    for (const double radius : {size * 0.33, size * 0.6}) {
        const QRectF box(centre.x() - radius, -radius, 2 * radius, 2 * radius);
        // Each wave opens to the right, from -48 to 48 degrees, symmetric about the middle row.
        // The move before each arc keeps the two waves from being linked by a line.
        waves.arcMoveTo(box, -48);
        waves.arcTo(box, -48, 96);
    }
    return speakerBody(size).translated(-size * 0.22, 0).united(stroked(waves, stroke));
}

QPainterPath soundOffGlyph(double size, double stroke) {
    QPainterPath cross;
    // The speaker has the same size and shift as in soundOnGlyph(), so it stays in place when one
    // picture replaces the other. For size 15 the cross is centred on 5.4 and reaches 2.55 each
    // way.
    const double c = size * 0.36;
    const double r = size * 0.17;
    cross.moveTo(c - r, -r);
    cross.lineTo(c + r, r);
    cross.moveTo(c - r, r);
    cross.lineTo(c + r, -r);
    return speakerBody(size).translated(-size * 0.22, 0).united(stroked(cross, stroke));
}

// ---- buttons ----------------------------------------------------------------------------

QColor glyphColor(State state) {
    switch (state) {
    case State::Normal: return kGlyph;
    case State::Over: return kAccentLight;
    case State::Press: return kGlyphPressed;
    case State::Disabled: return kGlyphDisabled;
    }
    // Reached only for a value outside the four states. The switch has no default, so a compiler
    // can warn when a new state lacks a colour.
    return kGlyph;
}

// Pressed faces sink one pixel.
QPointF pressShift(State state) { return state == State::Press ? QPointF(0, 1) : QPointF(0, 0); }

// A glyph-only button: nothing behind the glyph at rest, a soft accent glow when hovered, a
// dark well when pressed.
void glyphButton(QPainter& p, State state, QPointF centre, double radius, const QPainterPath& glyph) {
    // The background depends on the state and stays on the given centre; only the glyph sinks when
    // pressed. A normal or disabled button gets no background at all.
    p.setPen(Qt::NoPen);
    if (state == State::Over) {
        QRadialGradient glow(centre, radius);
        glow.setColorAt(0, withAlpha(kAccent, 0.38));
        glow.setColorAt(0.65, withAlpha(kAccent, 0.16));
        // Fully clear at the circle's edge, so the glow ends without a visible rim.
        glow.setColorAt(1, withAlpha(kAccent, 0));
        p.setBrush(glow);
        p.drawEllipse(centre, radius, radius);
    } else if (state == State::Press) {
        const double r = radius;
        QLinearGradient well(0, centre.y() - r, 0, centre.y() + r);
        well.setColorAt(0, black(0.5));
        well.setColorAt(1, black(0.2));
        p.setBrush(well);
        p.drawEllipse(centre, r, r);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(white(0.07), 1));
        // Qt takes arc angles in sixteenths of a degree. From 200 over 140 degrees covers 200 to
        // 340, the lower rim, where light would strike a hollow.
        p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r).adjusted(0.5, 0.5, -0.5, -0.5), 200 * 16,
                  140 * 16);
        p.setPen(Qt::NoPen);
    }
    const QPainterPath placed = glyph.translated(centre + pressShift(state));
    // The drop shadow goes down before the ink and only at rest. The other states leave it out.
    if (state == State::Normal) p.fillPath(placed.translated(0, 1), black(0.5));
    p.fillPath(placed, glyphColor(state));
}

// A round face with a glyph (the play, pause and stop buttons). accent: the face is the accent
// colour (play), else graphite.
void roundButton(QPainter& p, State state, QPointF centre, double radius, const QPainterPath& glyph, bool accent) {
    // The layers go from back to front: glow or shadow, face, rim and gloss, then the glyph. Every
    // pen and brush is set for its own layer, so changing the order also means checking which ones
    // carry over.
    p.setPen(Qt::NoPen);
    const bool disabled = state == State::Disabled;
    // shadow under the face, and a glow around it when hovered
    if (state == State::Over) {
        // The glow reaches past the face by 4 or 2.5. For the play button with radius 27 that is
        // 31.
        const double outer = radius + (accent ? 4 : 2.5);
        QRadialGradient glow(centre, outer);
        // The colour starts at the face's rim, taken back by 0.02 so that no gap shows between
        // them: 27 / 31 - 0.02 is about 0.85. The part inside the face is hidden when the face is
        // drawn.
        glow.setColorAt(radius / outer - 0.02, withAlpha(kAccent, 0.55));
        glow.setColorAt(1, withAlpha(kAccent, 0));
        p.setBrush(glow);
        p.drawEllipse(centre, outer, outer);
    } else if (state != State::Press) {
        // A disabled face keeps this shadow; a pressed one has none, as it sits down on the panel.
        p.setBrush(black(0.45));
        p.drawEllipse(centre + QPointF(0, 1.5), radius + 0.5, radius + 0.5);
    }
    // From here on everything follows the pressed shift, while the glow and the shadow above
    // stayed on the unshifted centre.
    const QPointF c = centre + pressShift(state);
    QColor top, bottom;
    // When pressed the colours run from darker at the top to lighter at the bottom, the reverse of
    // a raised face. A disabled accent face falls back to graphite.
    if (accent) {
        switch (state) {
        case State::Normal: top = QColor(0x4c, 0xe0, 0xcf), bottom = QColor(0x17, 0x9a, 0x8c); break;
        case State::Over: top = QColor(0x8c, 0xf8, 0xeb), bottom = QColor(0x25, 0xbd, 0xad); break;
        case State::Press: top = QColor(0x11, 0x6e, 0x65), bottom = QColor(0x1f, 0x9c, 0x8f); break;
        case State::Disabled: top = QColor(0x38, 0x36, 0x3e), bottom = QColor(0x2a, 0x28, 0x2f); break;
        }
    } else {
        switch (state) {
        case State::Normal: top = QColor(0x48, 0x45, 0x50), bottom = QColor(0x2b, 0x29, 0x31); break;
        case State::Over: top = QColor(0x58, 0x55, 0x61), bottom = QColor(0x34, 0x32, 0x3b); break;
        case State::Press: top = QColor(0x17, 0x16, 0x1a), bottom = QColor(0x2a, 0x28, 0x2f); break;
        case State::Disabled: top = QColor(0x2e, 0x2c, 0x33), bottom = QColor(0x26, 0x24, 0x2a); break;
        }
    }
    QLinearGradient face(0, c.y() - radius, 0, c.y() + radius);
    face.setColorAt(0, top);
    face.setColorAt(1, bottom);
    p.setBrush(face);
    p.setPen(QPen(disabled ? QColor(0x1c, 0x1b, 0x20) : kOutline, 1));
    p.drawEllipse(c, radius, radius);
    p.setPen(Qt::NoPen);
    // One pixel inside the face, so the rim arcs run within the outline and not over it.
    const QRectF box(c.x() - radius + 1, c.y() - radius + 1, 2 * radius - 2, 2 * radius - 2);
    if (state == State::Press) {
        // inset: a shadow along the upper rim
        p.setPen(QPen(black(0.5), 1.5));
        // Covers 20 to 160 degrees, the upper rim.
        p.drawArc(box.adjusted(0.5, 0.5, -0.5, -0.5), 20 * 16, 140 * 16);
    } else if (!disabled) {
        // a light rim along the top and a gloss on the upper half
        p.setPen(QPen(white(accent ? 0.45 : 0.16), 1));
        p.drawArc(box.adjusted(0.2, 0.2, -0.2, -0.2), 35 * 16, 110 * 16);
        p.setPen(Qt::NoPen);
        QLinearGradient gloss(0, c.y() - radius, 0, c.y());
        gloss.setColorAt(0, white(accent ? 0.22 : 0.07));
        gloss.setColorAt(1, white(0));
        p.setBrush(gloss);
        // The gloss is narrower than the face and ends just below its middle. For radius 27 it
        // starts 25.38 above the centre and ends 1.08 below it, where the gradient has already
        // faded to nothing.
        p.drawEllipse(QRectF(c.x() - radius * 0.78, c.y() - radius * 0.94, radius * 1.56, radius * 0.98));
    }
    p.setPen(Qt::NoPen);
    QColor ink;
    if (accent)
        ink = disabled ? QColor(0x5a, 0x57, 0x62) : QColor(0x0d, 0x1c, 0x1b);
    else
        ink = glyphColor(state);
    // Light ink on graphite gets a dark copy one pixel below it. Dark ink on the accent gets a
    // light one instead, which makes the glyph look cut into the face. Disabled glyphs get
    // neither.
    if (!disabled && !accent) p.fillPath(glyph.translated(c + QPointF(0, 1)), black(0.45));
    if (accent && !disabled) p.fillPath(glyph.translated(c + QPointF(0, 1)), white(state == State::Press ? 0.08 : 0.25));
    p.fillPath(glyph.translated(c), ink);
}

// The play button's reflection on the panel under its face.
void floorShadow(QPainter& p, State state, QPointF centre, double rx, double ry) {
    // The gradient is a unit circle, and scaling the painter by rx and ry stretches it and its
    // ellipse together. Without the scaling the shading would stay circular inside a flat ellipse.
    QRadialGradient shadow(0, 0, 1);
    shadow.setColorAt(0, state == State::Over ? withAlpha(kAccent, 0.28) : black(0.35));
    shadow.setColorAt(1, black(0));
    p.save();
    p.translate(centre);
    p.scale(rx, ry);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(0, 0), 1, 1);
    // Brings back the caller's transform, pen and brush, so that the face drawn next is neither
    // moved nor stretched.
    p.restore();
}

// The title bar's buttons: a rounded tile behind the glyph when hovered (red for close).
void windowButton(QPainter& p, QSizeF s, State state, const QPainterPath& glyph, bool close) {
    // The tile leaves 3.5 free above it and 1.5 below, so its middle is one pixel below the
    // picture's middle.
    const QRectF tile(1.5, 3.5, s.width() - 3, s.height() - 5);
    p.setPen(Qt::NoPen);
    if (state == State::Over) {
        p.setBrush(close ? kCloseRed : white(0.13));
        p.drawRoundedRect(tile, 4, 4);
    } else if (state == State::Press) {
        p.setBrush(close ? kCloseRed.darker(150) : black(0.4));
        p.drawRoundedRect(tile, 4, 4);
        p.setPen(QPen(black(0.35), 1));
        p.drawLine(QPointF(tile.left() + 3, tile.top() + 0.5), QPointF(tile.right() - 3, tile.top() + 0.5));
        p.setPen(Qt::NoPen);
    }
    // The glyph's row is fixed at 14 and does not follow the height. It meets the tile's middle
    // when the picture is 26 high: 3.5 + (26 - 5) / 2 = 14.
    const QPointF centre = QPointF(s.width() / 2, 14) + pressShift(state);
    QColor ink = glyphColor(state);
    // Replaces the common state colour: on the red tile the accent would clash, so the close glyph
    // turns white, and pale pink when pressed.
    if (state == State::Over) ink = close ? QColor(Qt::white) : kAccentLight;
    if (state == State::Press && close) ink = QColor(0xf3, 0xd0, 0xd4);
    p.fillPath(glyph.translated(centre), ink);
}

// The dialogs' push button face; the window writes its caption over it.
void pushButton(QPainter& p, QSizeF s, State state) {
    // Leaves the last pixel row for the shadow below the face. In the pressed state the shadow is
    // dropped.
    const QRectF face(0.5, 0.5, s.width() - 1, s.height() - 1.5);
    const QPointF shift = pressShift(state);
    p.setPen(Qt::NoPen);
    if (state != State::Press) {
        p.setBrush(black(0.4));
        p.drawRoundedRect(face.translated(0, 1), 5, 5);
    }
    QColor top, bottom, edge = kOutline;
    switch (state) {
    case State::Normal: top = QColor(0x47, 0x44, 0x4f), bottom = QColor(0x31, 0x2f, 0x37); break;
    case State::Over: top = QColor(0x54, 0x51, 0x5d), bottom = QColor(0x39, 0x36, 0x40), edge = kAccent; break;
    case State::Press: top = QColor(0x19, 0x18, 0x1c), bottom = QColor(0x2a, 0x28, 0x2f); break;
    case State::Disabled:
        top = QColor(0x2c, 0x2a, 0x31), bottom = QColor(0x29, 0x27, 0x2e), edge = QColor(0x1d, 0x1c, 0x21);
        break;
    }
    QLinearGradient fill(0, face.top(), 0, face.bottom());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setBrush(fill);
    p.setPen(QPen(edge, 1));
    // The face moves down by the shift and its lower edge is pulled back by the same amount, so
    // only the top sinks. At a height of 24 it spans 0.5 to 23 at rest and 1.5 to 23 when pressed.
    const QRectF placed = face.translated(shift).adjusted(0, 0, 0, -shift.y());
    p.drawRoundedRect(placed, 5, 5);
    // A pressed face has a dark line under its upper edge in place of the light one, as if its rim
    // cast a shadow.
    p.setPen(QPen(state == State::Press ? black(0.45) : white(state == State::Disabled ? 0.03 : 0.12), 1));
    p.drawLine(QPointF(placed.left() + 4, placed.top() + 1), QPointF(placed.right() - 4, placed.top() + 1));
}

// Glyph centres: the transport rows line up on the panel (side transport at panel row 77,
// the tool row at 126, the information and full-screen buttons on the progress bar's groove),
// whatever the height each picture has; each button is placed at its own row by the window.
struct GlyphButton {
    double centreY;  // in the picture
    double radius;   // of the hover glow
    // Builds the glyph when a button is drawn, so the table holds no finished paths.
    std::function<QPainterPath()> glyph;
};

// Built once, on the first call, and shared from then on. The keys are compared with case, so a
// name has to be written exactly as here. A new entry needs no other change, because isButton()
// and drawButton() both look in this table.
const QHash<QString, GlyphButton>& glyphButtons() {
    static const QHash<QString, GlyphButton> table{
        {QStringLiteral("Previous.png"), {14, 12.5, [] { return skipGlyph(13, false); }}},
        {QStringLiteral("Rewind.png"), {12, 12.5, [] { return seekGlyph(12.5, false); }}},
        {QStringLiteral("Next.png"), {14, 12.5, [] { return skipGlyph(13, true); }}},
        {QStringLiteral("ff.png"), {13, 12.5, [] { return seekGlyph(12.5, true); }}},
        {QStringLiteral("SnapShoot.png"), {12.5, 12.5, [] { return infoGlyph(7.5, 1.6); }}},
        {QStringLiteral("FullScreen.png"), {12.5, 12.5, [] { return fullScreenGlyph(15, 12, 1.8); }}},
        {QStringLiteral("PlayList.png"), {12, 11.5, [] { return playListGlyph(14, 1.7); }}},
        {QStringLiteral("dvd.png"), {13, 11.5, [] { return discGlyph(7.5, 1.5); }}},
        {QStringLiteral("Open.png"), {12, 12, [] { return folderGlyph(15, 1.6); }}},
        {QStringLiteral("SoundOn.png"), {11, 11, [] { return soundOnGlyph(15, 1.6); }}},
        {QStringLiteral("SoundOFF.png"), {11, 11, [] { return soundOffGlyph(15, 1.6); }}},
    };
    return table;
}

void drawButton(QPainter& p, const QString& name, QSizeF s, State state) {
    const double midX = s.width() / 2;
    if (name == QLatin1String("Play.png")) {
        const QPointF centre(midX, 31);
        // Drawn before the face, so that the face and its glow lie over it. The face ends at row
        // 31 + 27 = 58 and the shadow spans rows 61 to 71.
        floorShadow(p, state, QPointF(midX, 66), 24, 5);
        roundButton(p, state, centre, 27, playGlyph(22), true);
    } else if (name == QLatin1String("Pause.png")) {
        // Pause and stop share centre and radius, so their faces match and only the glyph differs.
        roundButton(p, state, QPointF(midX, 16), 13.5, pauseGlyph(11), false);
    } else if (name == QLatin1String("Stop.png")) {
        roundButton(p, state, QPointF(midX, 16), 13.5, stopGlyph(9.5), false);
    } else if (name == QLatin1String("Minimize.png")) {
        QPainterPath line;
        // The line lies 3.5 below the glyph's centre, near the foot of the box that the
        // neighbouring glyph occupies.
        line.moveTo(-4.5, 3.5);
        line.lineTo(4.5, 3.5);
        windowButton(p, s, state, stroked(line, 1.5), false);
    } else if (name == QLatin1String("Maxmize.png")) {
        QPainterPath box;
        box.addRoundedRect(QRectF(-4.5, -4.5, 9, 9), 1.5, 1.5);
        windowButton(p, s, state, stroked(box, 1.4), false);
    } else if (name == QLatin1String("Close.png")) {
        QPainterPath cross;
        cross.moveTo(-4.2, -4.2);
        cross.lineTo(4.2, 4.2);
        cross.moveTo(-4.2, 4.2);
        cross.lineTo(4.2, -4.2);
        windowButton(p, s, state, stroked(cross, 1.5), true);
    } else if (name == QLatin1String("Button.png")) {
        pushButton(p, s, state);
    } else if (const auto found = glyphButtons().find(name); found != glyphButtons().end()) {
        glyphButton(p, state, QPointF(midX, found->centreY), found->radius, found->glyph());
    }
}

bool isButton(const QString& name) {
    // These names have to match the ones drawButton() compares by hand. A name handled there but
    // absent here and from both tables makes drawPicture() return a null image; one listed here
    // without a branch there gives an empty picture.
    static const QStringList others{QStringLiteral("Play.png"),     QStringLiteral("Pause.png"),
                                    QStringLiteral("Stop.png"),     QStringLiteral("Minimize.png"),
                                    QStringLiteral("Maxmize.png"),  QStringLiteral("Close.png"),
                                    QStringLiteral("Button.png")};
    return others.contains(name) || glyphButtons().contains(name);
}

// ---- the logo and the stock pictures ----------------------------------------------------

void drawLogo(QPainter& p, QSizeF s) {
    // Only the width sets the scale, so the logo expects a square. For 256 pixels k is 3.2. The
    // scaling adds to the one drawPicture() has already set.
    const double k = s.width() / 80;  // drawn for 80 pixels, scaled to the size asked
    p.scale(k, k);
    const QRectF tile(2, 2, 76, 76);
    p.setPen(Qt::NoPen);
    p.setBrush(black(0.35));
    p.drawRoundedRect(tile.translated(0, 1.5), 18, 18);
    QLinearGradient body(0, 2, 0, 78);
    body.setColorAt(0, QColor(0x3c, 0x39, 0x44));
    body.setColorAt(1, QColor(0x18, 0x17, 0x1c));
    p.setBrush(body);
    p.setPen(QPen(kOutline, 1));
    p.drawRoundedRect(tile, 18, 18);
    p.setPen(QPen(white(0.14), 1));
    // The light rim sits one unit inside the outline, and its corner radius is one smaller so that
    // the two curves stay parallel.
    p.drawRoundedRect(tile.adjusted(1, 1, -1, -1), 17, 17);
    // a ring in the accent, brighter at the top, around a play mark
    const QPointF centre(40, 40);
    // The angle 90 puts the start of the sweep at the top, and 0.5 falls at the bottom. The first
    // and last stops are the same colour, so no seam shows where the sweep closes.
    QConicalGradient ringFill(centre, 90);
    ringFill.setColorAt(0, kAccentLight);
    ringFill.setColorAt(0.5, kAccentDeep);
    ringFill.setColorAt(1, kAccentLight);
    p.setPen(QPen(QBrush(ringFill), 5.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 24, 24);
    p.setPen(Qt::NoPen);
    QLinearGradient mark(0, 26, 0, 54);
    mark.setColorAt(0, kAccentLight);
    mark.setColorAt(1, kAccent);
    // appIconSvg() repeats this mark and the numbers above it, so a change to the logo has to be
    // made in both places.
    p.fillPath(playGlyph(26).translated(centre), mark);
}

// "M x y L x y C ... Z" of a path, in the SVG's numbers.
QString svgPathData(const QPainterPath& path) {
    QString data;
    // Fixed notation with three decimals and a point as the separator, whatever the locale, as SVG
    // requires.
    const auto number = [](double v) { return QString::number(v, 'f', 3); };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            // A new figure closes the one before it; the last figure is closed by the Z added at
            // the end. Open paths therefore come out closed, which suits filled glyphs.
            if (i > 0) data += QStringLiteral("Z ");
            data += QStringLiteral("M ") + number(e.x) + QLatin1Char(' ') + number(e.y) + QLatin1Char(' ');
        } else if (e.isLineTo()) {
            // Each command ends with a space, so the pieces can be strung together and the closing
            // Z follows directly.
            data += QStringLiteral("L ") + number(e.x) + QLatin1Char(' ') + number(e.y) + QLatin1Char(' ');
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            // Qt stores a cubic curve as three elements: the first control point, marked as the
            // curve, then the second control point and the end point. The test against the element
            // count keeps the reads inside the path.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            data += QStringLiteral("C ") + number(e.x) + QLatin1Char(' ') + number(e.y) + QLatin1Char(' ') +
                    number(c2.x) + QLatin1Char(' ') + number(c2.y) + QLatin1Char(' ') + number(end.x) +
                    QLatin1Char(' ') + number(end.y) + QLatin1Char(' ');
            // Skips the two elements just used; the loop's own step passes the first.
            i += 2;
        }
    }
    return data + QLatin1Char('Z');
}

// Background of the stock pictures: a graphite tile lit from above.
void stockBackground(QPainter& p, QSizeF s) {
    QLinearGradient gradient(0, 0, 0, s.height());
    gradient.setColorAt(0, QColor(0x33, 0x30, 0x3a));
    gradient.setColorAt(1, QColor(0x15, 0x14, 0x19));
    p.fillRect(QRectF(QPointF(0, 0), s), gradient);
    // The light is centred a little above the middle and reaches 0.45 of the width. It is clear at
    // its edge, so filling the whole picture with it leaves no circle visible.
    QRadialGradient light(QPointF(s.width() / 2, s.height() * 0.42), s.width() * 0.45);
    light.setColorAt(0, withAlpha(kAccent, 0.16));
    light.setColorAt(1, withAlpha(kAccent, 0));
    p.fillRect(QRectF(QPointF(0, 0), s), light);
    p.fillRect(QRectF(0, 0, s.width(), 1), white(0.08));
}

void drawVideoPicture(QPainter& p, QSizeF s) {
    stockBackground(p, s);
    const QPointF c(s.width() / 2, s.height() / 2);
    // a screen on its stand, playing
    const QRectF screen(c.x() - 24, c.y() - 19, 48, 32);
    p.setPen(QPen(kGlyph, 2.2));
    p.setBrush(black(0.25));
    // The screen spans 19 above to 13 below the picture's middle, so its own centre is 3 higher.
    // The play mark is placed by screen.center() and follows it.
    p.drawRoundedRect(screen, 4, 4);
    p.setPen(QPen(kGlyph, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - 9, c.y() + 20), QPointF(c.x() + 9, c.y() + 20));
    p.setPen(Qt::NoPen);
    p.fillPath(playGlyph(14).translated(screen.center()), kAccent);
}

void drawAudioPicture(QPainter& p, QSizeF s) {
    stockBackground(p, s);
    const QPointF c(s.width() / 2, s.height() / 2);
    // a pair of beamed notes
    QPainterPath notes;
    const QPointF left = c + QPointF(-10, 13);
    const QPointF right = c + QPointF(12, 9);
    for (const QPointF& head : {left, right}) {
        QPainterPath oval;
        // The oval is made around the origin, so the tilt turns it about its own centre.
        // QTransform applies the last call first: the head is rotated and then moved. With y
        // pointing down, -22 degrees raises the right end.
        oval.addEllipse(QPointF(0, 0), 6.5, 4.8);
        QTransform tilt;
        tilt.translate(head.x(), head.y());
        tilt.rotate(-22);
        notes.addPath(tilt.map(oval));
    }
    QPainterPath stems;
    // One line goes up the left stem, across and down the right stem. The offset of 5.6 puts each
    // stem near the right edge of its head.
    stems.moveTo(left + QPointF(5.6, -1.5));
    stems.lineTo(left + QPointF(5.6, -29));
    stems.lineTo(right + QPointF(5.6, -31));
    stems.lineTo(right + QPointF(5.6, -1.5));
    QPainterPath beam;
    // Runs one unit below the line joining the stems, and its width of 5.2 covers that line. It
    // rises from 15 above the middle at the left to 21 above it at the right.
    beam.moveTo(left + QPointF(5.6, -28));
    beam.lineTo(right + QPointF(5.6, -30));
    // Joined into one area: as overlapping figures of a single path they would cancel out under
    // the odd-even rule and leave holes where stems meet heads.
    notes = notes.united(stroked(stems, 2.4, Qt::FlatCap)).united(stroked(beam, 5.2, Qt::FlatCap));
    p.fillPath(notes.translated(0, 1.5), black(0.45));
    QLinearGradient ink(0, c.y() - 20, 0, c.y() + 18);
    ink.setColorAt(0, kAccentLight);
    ink.setColorAt(1, kAccent);
    p.fillPath(notes, ink);
}

void drawDiscPicture(QPainter& p, QSizeF s) {
    stockBackground(p, s);
    const QPointF c(s.width() / 2, s.height() / 2);
    const double radius = 26;
    p.setPen(Qt::NoPen);
    p.setBrush(black(0.45));
    p.drawEllipse(c + QPointF(0, 1.5), radius, radius);
    // the disc's face: a sweep of light across silver with the accent in it
    QConicalGradient face(c, 30);
    // The first and last stops are equal, so the sweep closes without a seam at its starting
    // angle.
    face.setColorAt(0, QColor(0xd4, 0xd8, 0xde));
    face.setColorAt(0.12, kAccentLight);
    face.setColorAt(0.25, QColor(0x8e, 0x92, 0x9c));
    face.setColorAt(0.5, QColor(0xe4, 0xe7, 0xeb));
    face.setColorAt(0.62, kAccent);
    face.setColorAt(0.75, QColor(0x86, 0x8a, 0x94));
    face.setColorAt(1, QColor(0xd4, 0xd8, 0xde));
    QPainterPath disc;
    disc.addEllipse(c, radius, radius);
    // The second circle lies inside the first in the same path, and the odd-even rule leaves it
    // unfilled. The hole shows the shadow and background drawn earlier.
    disc.addEllipse(c, 4.5, 4.5);
    p.setPen(QPen(kOutline, 1));
    p.setBrush(face);
    p.drawPath(disc);
    p.setPen(QPen(black(0.22), 1));
    // Without this the two circles below would be filled with the disc's gradient as well as
    // outlined.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 11, 11);
    p.setPen(QPen(white(0.5), 1));
    p.drawEllipse(c, 8, 8);
}

using Drawing = std::function<void(QPainter&, QSizeF)>;

// Everything that has no state, keyed by exact file name and built on the first call. Pieces that
// differ only by side share one drawing through a small lambda that sets the flags.
const QHash<QString, Drawing>& pieces() {
    static const QHash<QString, Drawing> table{
        {QStringLiteral("BGCL.jpg"), [](QPainter& p, QSizeF s) { drawBorder(p, s, true); }},
        {QStringLiteral("BGCC.jpg"), drawClient},
        {QStringLiteral("BGCR.jpg"), [](QPainter& p, QSizeF s) { drawBorder(p, s, false); }},
        {QStringLiteral("BGDC.jpg"), drawPanelMiddle},
        {QStringLiteral("BGDL.jpg"), [](QPainter& p, QSizeF s) { drawPanelEnd(p, s, true); }},
        {QStringLiteral("BGDR.jpg"), [](QPainter& p, QSizeF s) { drawPanelEnd(p, s, false); }},
        {QStringLiteral("BGBCorner.jpg"), [](QPainter& p, QSizeF s) { drawBottomBand(p, s, false, false); }},
        {QStringLiteral("BGBLCorner.jpg"), [](QPainter& p, QSizeF s) { drawBottomBand(p, s, true, false); }},
        {QStringLiteral("BGBRCorner.jpg"), [](QPainter& p, QSizeF s) { drawBottomBand(p, s, false, true); }},
        {QStringLiteral("BGCd.jpg"), [](QPainter& p, QSizeF s) { drawBottomBand(p, s, true, true); }},
        {QStringLiteral("HLine.png"), drawHorizontalRule},
        {QStringLiteral("VLine.png"), drawVerticalRule},
        {QStringLiteral("TitleBar.jpg"), drawTitleBar},
        {QStringLiteral("menu.jpg"), drawMenuStrip},
        {QStringLiteral("About.png"), drawLogo},
        {QStringLiteral("TabButton.png"), drawTab},
        {QStringLiteral("ProgressBarBack.jpg"), drawProgressTrack},
        {QStringLiteral("Progress.png"), drawProgressFill},
        {QStringLiteral("Slider.png"), drawSlider},
        {QStringLiteral("SliderButton.png"), drawSliderKnob},
        {QStringLiteral("Video.JPG"), drawVideoPicture},
        {QStringLiteral("Audio.JPG"), drawAudioPicture},
        {QStringLiteral("DVD.jpg"), drawDiscPicture},
    };
    return table;
}

}  // namespace

// Uses the logo under its picture name. The state has no effect there, since only buttons look at
// it.
QImage drawAppIcon(int size) { return drawPicture(QStringLiteral("About.png"), State::Normal, QSize(size, size), 1); }

// drawLogo's tile, ring and play mark as SVG: the same numbers; the ring's conical light (which
// SVG lacks) becomes a gradient from top to bottom.
QByteArray appIconSvg() {
    // Gives "#rrggbb" without alpha, so only opaque colours can go through it; the transparent
    // ones are written in the text with their own opacity.
    const auto hex = [](const QColor& c) { return c.name(QColor::HexRgb); };
    // The path is moved to (40, 40) before it is written, so its numbers are already those of the
    // 80 by 80 view box and need no transform.
    const QString mark = svgPathData(playGlyph(26).translated(40, 40));
    // The ring's gradient runs from 16 to 64, which is the centre 40 less and plus the radius 24.
    // The body's two colours are spelled out here as in drawLogo(), while the accents and the
    // outline are filled in from the constants.
    const QString svg = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80\" height=\"80\" viewBox=\"0 0 80 80\">\n"
        "  <defs>\n"
        "    <linearGradient id=\"body\" x1=\"0\" y1=\"2\" x2=\"0\" y2=\"78\" gradientUnits=\"userSpaceOnUse\">\n"
        "      <stop offset=\"0\" stop-color=\"#3c3944\"/><stop offset=\"1\" stop-color=\"#18171c\"/>\n"
        "    </linearGradient>\n"
        "    <linearGradient id=\"ring\" x1=\"0\" y1=\"16\" x2=\"0\" y2=\"64\" gradientUnits=\"userSpaceOnUse\">\n"
        "      <stop offset=\"0\" stop-color=\"%1\"/><stop offset=\"1\" stop-color=\"%2\"/>\n"
        "    </linearGradient>\n"
        "    <linearGradient id=\"mark\" x1=\"0\" y1=\"26\" x2=\"0\" y2=\"54\" gradientUnits=\"userSpaceOnUse\">\n"
        "      <stop offset=\"0\" stop-color=\"%1\"/><stop offset=\"1\" stop-color=\"%3\"/>\n"
        "    </linearGradient>\n"
        "  </defs>\n"
        "  <rect x=\"2\" y=\"3.5\" width=\"76\" height=\"76\" rx=\"18\" fill=\"#000000\" fill-opacity=\"0.35\"/>\n"
        "  <rect x=\"2\" y=\"2\" width=\"76\" height=\"76\" rx=\"18\" fill=\"url(#body)\" stroke=\"%4\"/>\n"
        "  <rect x=\"3\" y=\"3\" width=\"74\" height=\"74\" rx=\"17\" fill=\"none\" stroke=\"#ffffff\" stroke-opacity=\"0.14\"/>\n"
        "  <circle cx=\"40\" cy=\"40\" r=\"24\" fill=\"none\" stroke=\"url(#ring)\" stroke-width=\"5.5\"/>\n"
        "  <path d=\"%5\" fill=\"url(#mark)\"/>\n"
        "</svg>\n")
                              .arg(hex(kAccentLight), hex(kAccentDeep), hex(kAccent), hex(kOutline), mark);
    return svg.toUtf8();
}

QImage drawPicture(const QString& fileName, State state, QSize size, int scale) {
    // A name is looked for among the buttons first and then among the pieces. One found in neither
    // gives a null image, which the caller can test with isNull().
    const bool button = isButton(fileName);
    const auto piece = pieces().find(fileName);
    if (!button && piece == pieces().end()) return {};
    // The comparison ignores case because the names include both ".jpg" and ".JPG". These pictures
    // get a format without alpha; all others keep their transparency.
    const bool opaque = fileName.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    // The pixels are size times scale. A size of 40 by 30 at scale 2 gives 80 by 60.
    QImage image(size * scale, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and many drawings cover only part of the picture or
    // paint with partly clear colours, so it needs a known ground first.
    image.fill(opaque ? QColor(Qt::black) : QColor(Qt::transparent));
    // a fixed resolution, not the screen's, so the files do not depend on where they were made
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawings work in unscaled units, so they get QSizeF(size) and not the image's size. A
    // larger scale redraws the shapes with finer edges; it does not enlarge pixels.
    painter.scale(scale, scale);
    if (button)
        drawButton(painter, fileName, QSizeF(size), state);
    else
        (*piece)(painter, QSizeF(size));
    // Ended before the image is handed back, so no painter is still active on it.
    painter.end();
    return image;
}

}  // namespace korvel::skin
