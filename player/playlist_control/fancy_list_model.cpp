/*
 * Holds the rows, selection and scroll position, and decides when the repaint handler runs.
 * Setters store their value first and then pass through one of two helpers that do nothing while
 * Refresh is off. Geometry is delegated to the layout, which also stores the scroll position; the
 * maximum is kept here and must be recomputed when the row count, row height or surface changes.
 */
#include "player/playlist_control/fancy_list_model.h"

#include <algorithm>
#include <utility>

#include "player/common/rounding.h"

namespace korvel::playlist_control {

int RowFontPixelSize(double pointSize) { return std::max(1, common::RoundToInt32(pointSize)); }

void FancyListModel::SetRepaintHandler(std::function<void()> handler) { repaint_ = std::move(handler); }

void FancyListModel::AddItem(const QString& text, const QImage& image) {
    items_.push_back({text, image});
    ++revision_;
    RangeAndRepaintIfAuto();
}

// With five rows and row 0 selected, removing row 3 selects the new row 3, while removing row 4
// leaves row 0 selected.
void FancyListModel::RemoveItem(int index) {
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
    ++revision_;
    // The row that took the removed row's place becomes selected, whichever was selected
    // before; removing the last row leaves the index as it was.
    if (Count() > 0 && index < Count()) selected_ = index;
    RangeAndRepaintIfAuto();
}

void FancyListModel::Clear() {
    items_.clear();
    ++revision_;
    selected_ = -1;
    RangeAndRepaintIfAuto();
}

void FancyListModel::SetSelectedItem(int index) {
    if (index < 0 || index >= Count()) return;
    selected_ = index;
    RepaintIfAuto();
}

QString FancyListModel::SelectedText() const {
    if (selected_ < 0 || selected_ >= Count()) return {};
    return items_[static_cast<std::size_t>(selected_)].Text;
}

void FancyListModel::SetItemHeight(int pixels) {
    layout_.itemHeight = pixels;
    RangeAndRepaintIfAuto();
}

// Repaints without recomputing the scroll range, unlike SetItemHeight.
void FancyListModel::SetPadding(int pixels) {
    layout_.padding = pixels;
    RepaintIfAuto();
}

void FancyListModel::SetImageWidth(int pixels) {
    layout_.imageWidth = pixels;
    RepaintIfAuto();
}

void FancyListModel::SetImageHeight(int pixels) {
    layout_.imageHeight = pixels;
    RepaintIfAuto();
}

void FancyListModel::SetThumbnails(bool on) { layout_.thumbnails = on; }

void FancyListModel::SetNoThumbBlack(bool on) {
    noThumbBlack_ = on;
    RangeAndRepaintIfAuto();
}

void FancyListModel::SetRefresh(bool on) {
    refresh_ = on;
    // Calls the unconditional steps, so switching Refresh off also shows what has changed so far.
    UpdateScrollRange();
    Repaint();
}

void FancyListModel::Resize(QSize surface) {
    layout_.surface = surface;
    UpdateScrollRange();
    Repaint();
}

void FancyListModel::UpdateScrollRange() { SetScrollMax(layout_.ScrollRangeMax(Count())); }

void FancyListModel::Scroll(int amount) {
    layout_.scrollValue = ScrollPosition(layout_.scrollValue, scrollMax_, amount);
    Repaint();
}

void FancyListModel::ScrollTo(int value) {
    // Clamps to the last computed maximum, which may lag behind the rows while Refresh is off.
    layout_.scrollValue = std::clamp(value, 0, scrollMax_);
    Repaint();
}

// With 70-pixel rows, a 200-pixel surface and position 0, row 3 spans 210 to 280, so the list
// scrolls to 80. A row already whole causes neither a scroll nor a repaint.
void FancyListModel::ScrollIntoView(int row) {
    if (row < 0 || row >= Count() || layout_.itemHeight <= 0) return;
    const int top = row * layout_.itemHeight;
    const int bottom = top + layout_.itemHeight;
    if (top < layout_.scrollValue) ScrollTo(top);
    else if (bottom > layout_.scrollValue + layout_.surface.height()) ScrollTo(bottom - layout_.surface.height());
}

int FancyListModel::KeyTarget(ListKey key) const {
    if (Count() == 0) return -1;
    // Also true when the selection equals Count after a removal, so Up and Down then start from an
    // end of the list.
    const bool none = selected_ < 0 || selected_ >= Count();
    switch (key) {
    case ListKey::Up: return none ? Count() - 1 : std::max(0, selected_ - 1);
    case ListKey::Down: return none ? 0 : std::min(Count() - 1, selected_ + 1);
    case ListKey::Home: return 0;
    case ListKey::End: return Count() - 1;
    }
    return -1;
}

void FancyListModel::LeftButtonDown(double y) {
    // Assigned directly because SetSelectedItem ignores -1 and so could not clear the selection.
    selected_ = HitTest(y);
    RepaintIfAuto();
}

bool FancyListModel::ShowsThumbnail(int row) const {
    // The bounds are tested before Item, whose at() throws on a bad index.
    return layout_.thumbnails && row >= 0 && row < Count() && !Item(row).Image.isNull();
}

void FancyListModel::RangeAndRepaintIfAuto() {
    if (!refresh_) return;
    // The range comes first because the handler reads it during the repaint.
    UpdateScrollRange();
    Repaint();
}

void FancyListModel::RepaintIfAuto() {
    if (refresh_) Repaint();
}

void FancyListModel::Repaint() {
    // Does nothing until a handler is set; calling an empty std::function would throw.
    if (repaint_) repaint_();
}

// A negative maximum becomes 0, which hides the bar. If the maximum drops to 120 while the
// position is 300, the position becomes 120.
void FancyListModel::SetScrollMax(int max) {
    scrollMax_ = std::max(0, max);
    // A shorter range pulls the position back into it, as a scroll bar does.
    layout_.scrollValue = std::min(layout_.scrollValue, scrollMax_);
}

}  // namespace korvel::playlist_control
