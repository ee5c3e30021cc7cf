/*
 * Connects a FancyListModel to Qt: input handlers change the model or emit signals, and the
 * model's repaint handler brings the widget up to date. That handler sets the scroll bar from the
 * model, schedules a paint and then informs assistive technology. Movement of the bar travels the
 * other way, through ScrollTo, and signal blocking keeps the two directions from feeding each
 * other. Selection keys and the left button change the selection here, while activation, clicks
 * and drops are only reported.
 */
#include "player/playlist_control/fancy_list.h"

#include <QAccessible>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <optional>
#include <utility>

#include "player/playlist_control/event_codes.h"
#include "player/playlist_control/fancy_list_painter.h"

namespace korvel::playlist_control {

namespace {

// Keeps the order of the URLs and skips those that are not local files, so a mixed drop yields
// only its local paths. An empty result makes the drag and drop handlers leave the event
// unaccepted.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) files.append(url.toLocalFile());
    }
    return files;
}

}  // namespace

FancyList::FancyList(QWidget* parent) : QWidget(parent), scrollBar_(new QScrollBar(Qt::Vertical, this)) {
    QFont surfaceFont(QString::fromLatin1(kSurfaceFontName));
    surfaceFont.setPointSizeF(kSurfaceFontPointSize);
    setFont(surfaceFont);
    rowFont_ = QFont(surfaceFont.family());
    // At 8.25 points RowFontPixelSize gives 8, so the floor of 13 decides the height.
    rowFont_.setPixelSize(std::max(kReadableTitlePixels, RowFontPixelSize(surfaceFont.pointSizeF())));

    setAttribute(Qt::WA_OpaquePaintEvent);  // every paint covers the whole surface
    setMouseTracking(true);                 // MouseMove is reported without a button held
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);

    scrollBar_->setMinimum(0);
    scrollBar_->installEventFilter(this);
    // Dragging the thumb and every other change of the bar's position scroll the list.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) { model_.ScrollTo(value); });
    // The bar is synchronised before the paint is scheduled, so both show the same scroll
    // position. Capturing this is sound because the model holding the handler is a member of the
    // widget.
    model_.SetRepaintHandler([this] {
        SyncScrollBar();
        update();
        TellAssistiveTechnology();
    });
    // The model has not called the handler yet, so the bar gets its first geometry, range and
    // visibility here.
    SyncScrollBar();
}

void FancyList::RenderThumb(QPainter& hDC, const QImage& Image, int X, int Y, int Width, int Height) const {
    // The qualified name is needed: inside the class, plain RenderThumb finds this member, not the
    // free function. The flag is inverted because the painter asks whether to fill the box black.
    korvel::playlist_control::RenderThumb(hDC, Image, QRect(X, Y, Width, Height), !model_.NoThumbBlack());
}

void FancyList::TellAssistiveTechnology() {
    // Returns before the told values are touched, so changes made while no assistive client is
    // active are still reported at the first repaint after one appears.
    if (!QAccessible::isActive()) return;
    if (model_.Revision() != toldRevision_) {
        toldRevision_ = model_.Revision();
        QAccessibleEvent rows(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&rows);
    }
    const int selected = model_.SelectedItem();
    if (selected < 0 || selected >= model_.Count()) {
        // Forgetting the told row means that selecting the same row again later is announced as
        // new.
        toldSelection_ = -1;
        return;
    }
    if (selected == toldSelection_) return;
    toldSelection_ = selected;
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(selected);
    QAccessible::updateAccessibility(&selection);
    // A screen reader reads the row that the keyboard moved to.
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(selected);
        QAccessible::updateAccessibility(&focus);
    }
}

void FancyList::SyncScrollBar() {
    // Without the blocker, setMaximum or setValue could emit valueChanged, which calls ScrollTo,
    // which repaints and enters this method again.
    const QSignalBlocker blocker(scrollBar_);
    scrollBar_->setGeometry(model_.ScrollBarRect());
    // The maximum goes in before the value, because the bar clamps a value to its current range
    // and would cut a position beyond the old maximum.
    scrollBar_->setMaximum(model_.ScrollMax());
    scrollBar_->setPageStep(std::max(1, model_.SurfaceSize().height()));
    scrollBar_->setValue(model_.ScrollValue());
    scrollBar_->setVisible(model_.ScrollBarVisible());
}

void FancyList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Colours are read at each paint, so a palette change shows without any cached copy to renew.
    const RowColours colours = RowColours::FromPalette(palette());
    PaintFancyList(painter, model_, colours, rowFont_);
    if (hasFocus()) PaintFocusMark(painter, model_, colours);
}

namespace {
// The keys the focused list takes for itself, before the window's shortcuts (Up and Down are
// the volume there, Enter full screen).
std::optional<FancyListModel::ListKey> SelectionKey(int key) {
    switch (key) {
    case Qt::Key_Up: return FancyListModel::ListKey::Up;
    case Qt::Key_Down: return FancyListModel::ListKey::Down;
    case Qt::Key_Home: return FancyListModel::ListKey::Home;
    case Qt::Key_End: return FancyListModel::ListKey::End;
    default: return std::nullopt;
    }
}
bool IsActivationKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
}  // namespace

bool FancyList::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out so that the keypad's Enter counts as plain. With Shift,
        // Ctrl or Alt held the override is not claimed, and window shortcuts on such combinations
        // still work.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (SelectionKey(key->key()) || IsActivationKey(key->key()))) {
            // Accepting the override makes Qt deliver the key to keyPressEvent instead of
            // triggering a shortcut.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void FancyList::keyPressEvent(QKeyEvent* event) {
    if (const auto selectionKey = SelectionKey(event->key())) {
        const int row = model_.KeyTarget(*selectionKey);
        // KeyTarget gives -1 in an empty list; the key is still consumed and does not reach the
        // parent.
        if (row >= 0) {
            model_.SetSelectedItem(row);
            // Needed because SetSelectedItem does not scroll.
            model_.ScrollIntoView(row);
        }
        return;
    }
    if (IsActivationKey(event->key())) {
        const int row = model_.SelectedItem();
        // Both bounds matter: the selection is -1 for none and can equal Count after the last row
        // was removed.
        if (row >= 0 && row < model_.Count()) Q_EMIT ItemActivated(row);
        return;
    }
    QWidget::keyPressEvent(event);
}

void FancyList::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus mark is drawn only with focus, so gaining or losing it needs a paint even though
    // the model has not changed.
    update();
}

void FancyList::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void FancyList::resizeEvent(QResizeEvent*) { model_.Resize(size()); }

void FancyList::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // The selection moves before MouseDown is emitted, so a connected slot already sees the new
    // row. Other buttons leave the selection alone.
    if (event->button() == Qt::LeftButton) model_.LeftButtonDown(at.y());
    Q_EMIT MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), static_cast<float>(at.x()),
                     static_cast<float>(at.y()));
}

void FancyList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The release that ends a double click is not a click of its own.
    if (std::exchange(releaseEndsDoubleClick_, false)) return;
    // Qt keeps sending events to the pressed widget, so a release can arrive from outside it; that
    // one is no click.
    if (rect().contains(event->position().toPoint())) Q_EMIT Click();
}

// Qt sends this in place of the second press, so mousePressEvent does not run and no second
// MouseDown is emitted.
void FancyList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    releaseEndsDoubleClick_ = true;
    Q_EMIT DblClick();
}

void FancyList::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // Passes the held set, not a single button: 0 when just hovering, 5 with left and middle down.
    Q_EMIT MouseMove(ButtonCode(event->buttons()), ShiftCode(event->modifiers()), static_cast<float>(at.x()),
                     static_cast<float>(at.y()));
}

void FancyList::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;  // a held key is released once
    Q_EMIT KeyUp(VirtualKeyCode(event->key()), AnyShiftKey(event->modifiers()));
}

void FancyList::wheelEvent(QWheelEvent* event) {
    model_.Scroll(event->angleDelta().y());
    // Accepting keeps the wheel from also scrolling a parent.
    event->accept();
}

void FancyList::dragEnterEvent(QDragEnterEvent* event) {
    // Unless the enter event is accepted, Qt sends this widget no move or drop for the drag.
    if (!LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void FancyList::dragMoveEvent(QDragMoveEvent* event) {
    if (!LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void FancyList::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty()) return;
    // Must come before dropAction is read below: accepting the proposal is what sets the action,
    // so a proposed copy is reported as 1.
    event->acceptProposedAction();
    const QPointF at = event->position();
    Q_EMIT OLEDragDrop(files, DropEffectCode(event->dropAction()), ButtonCode(event->buttons()),
                       ShiftCode(event->modifiers()), static_cast<float>(at.x()), static_cast<float>(at.y()));
}

bool FancyList::eventFilter(QObject* watched, QEvent* event) {
    // The wheel over the bar scrolls by the list's own rule, not the bar's line steps.
    if (watched == scrollBar_ && event->type() == QEvent::Wheel) {
        // Calling the handler directly works although the position is relative to the bar, since
        // wheelEvent uses only the delta. Returning true keeps the bar from handling the wheel
        // too.
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace korvel::playlist_control
