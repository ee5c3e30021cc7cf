#pragma once
// A splitter with five panes, left, top, centre, bottom and right, built from two QSplitters:
// a column of top, middle and bottom, the middle a row of left, centre and right. Each pane
// hosts one control; a side pane without a control or without size is out of sight, bar and
// all. A locked pane keeps its size when the splitter itself is resized; the bar between a
// side pane and the centre stays draggable.

#include "player/ui/dock_layout.h"

#include <QPointer>
#include <QWidget>
#include <array>

class QSplitter;

namespace korvel::ui {

class FivePaneSplitter : public QWidget {
    Q_OBJECT
public:
    explicit FivePaneSplitter(QWidget* parent = nullptr);

    // Puts the control in the pane (taking it out of any other); it shows unless it was hidden on
    // purpose. nullptr empties the pane. A control that leaves a pane is hidden and stays a child
    // of the splitter.
    void setControl(Pane pane, QWidget* control);
    QWidget* control(Pane pane) const { return controls_[index(pane)]; }

    // The pane's width (left, right, centre) or height (top, bottom) as asked for.
    void setPaneSize(Pane pane, int size);
    // The pane's rectangle as shown, in the splitter's coordinates; empty for a pane out of sight.
    QRect paneGeometry(Pane pane) const;

    void setWidthLocked(Pane pane, bool on);
    void setHeightLocked(Pane pane, bool on);
    bool widthLocked(Pane pane) const { return widthLocks_[index(pane)]; }
    bool heightLocked(Pane pane) const { return heightLocks_[index(pane)]; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static std::size_t index(Pane pane) { return static_cast<std::size_t>(pane); }
    QWidget* host(Pane pane) const { return hosts_[index(pane)]; }
    void applySizes();
    void applyStretch();

    QSplitter* rows_;     // top, middle, bottom
    QSplitter* columns_;  // left, centre, right
    std::array<QWidget*, kPaneCount> hosts_{};
    std::array<QPointer<QWidget>, kPaneCount> controls_{};
    std::array<int, kPaneCount> sizes_{};
    std::array<bool, kPaneCount> widthLocks_{};
    std::array<bool, kPaneCount> heightLocks_{};
};

}  // namespace korvel::ui
