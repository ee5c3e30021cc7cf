#pragma once
// The playlist control's widget: paints its FancyListModel, keeps the flat scroll bar in step
// with the model's scroll range, and reports mouse, key and drop activity as signals. What a
// click or a drop means is the host's business.

#include <QFont>
#include <QStringList>
#include <QWidget>

#include "player/playlist_control/fancy_list_model.h"

class QScrollBar;

namespace korvel::playlist_control {

class FancyList : public QWidget {
    Q_OBJECT

public:
    explicit FancyList(QWidget* parent = nullptr);

    // Items, selection, properties and scrolling live here; every change repaints as the
    // model's Refresh rule says.
    FancyListModel& Model() { return model_; }
    const FancyListModel& Model() const { return model_; }

    // Draws Image fitted into the box, as rows draw their thumbnails.
    void RenderThumb(QPainter& hDC, const QImage& Image, int X, int Y, int Width, int Height) const;
    QScrollBar* ScrollBar() const { return scrollBar_; }

Q_SIGNALS:
    // Button: 1 left, 2 right, 4 middle; Shift: 1 Shift, 2 Ctrl, 4 Alt; X, Y in surface pixels.
    void Click();
    void DblClick();
    // Local paths of the dropped files, in drop order; Effect 1 copy, 2 move, 4 link.
    void OLEDragDrop(const QStringList& Files, int Effect, int Button, int Shift, float X, float Y);
    void KeyUp(int Key, bool Shift);
    // Enter or Return on the focused list: the selected row is to be played.
    void ItemActivated(int row);
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseDown(int Button, int Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SyncScrollBar();
    // Rows added or removed, or another row selected: assistive technology hears of it.
    void TellAssistiveTechnology();

    FancyListModel model_;
    QScrollBar* scrollBar_;
    QFont rowFont_;
    bool releaseEndsDoubleClick_ = false;
    std::uint64_t toldRevision_ = 0;
    int toldSelection_ = -1;
};

}  // namespace korvel::playlist_control
