#pragma once
// The playlist control's state and rules: its rows, the selection, the display properties,
// the scroll position and when the list must be repainted. No widgets: the widget paints
// what this model says and forwards input to it.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "player/playlist_control/list_layout.h"

namespace korvel::playlist_control {

// The surface's look, fixed at creation (its colours are the palette's).
inline constexpr char kSurfaceFontName[] = "MS Sans Serif";
inline constexpr double kSurfaceFontPointSize = 8.25;
// The surface font's point size taken as a cell height in pixels, rounded (8.25 gives 8): the
// smallest the row titles are drawn.
int RowFontPixelSize(double pointSize);
// Row titles are drawn at least this high (logical pixels, so as sharp at 2x): 8 pixels cannot
// be read beside a 64-pixel thumbnail.
inline constexpr int kReadableTitlePixels = 13;

struct FancyListItem {
    QString Text;
    QImage Image;  // null: the row has no picture
};

class FancyListModel {
public:
    // Called whenever the list must be redrawn (after the scroll range is brought up to date).
    void SetRepaintHandler(std::function<void()> handler);

    // Rows. Out-of-range indexes are ignored.
    void AddItem(const QString& text, const QImage& image = {});
    void RemoveItem(int index);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    const FancyListItem& Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    // Changes whenever rows are added or removed: what was known of the rows by index is stale.
    std::uint64_t Revision() const { return revision_; }

    // -1 for none. After the selected last row is removed it stays at the removed index (equal to
    // Count), so a host can still remove the same index from its own lists.
    int SelectedItem() const { return selected_; }
    void SetSelectedItem(int index);  // accepted only for 0..Count-1; does not scroll
    QString SelectedText() const;     // "" unless a row is selected
    bool IsSelected(int row) const { return row == selected_; }

    int ItemHeight() const { return layout_.itemHeight; }
    void SetItemHeight(int pixels);
    int Padding() const { return layout_.padding; }
    void SetPadding(int pixels);
    int ImageWidth() const { return layout_.imageWidth; }
    void SetImageWidth(int pixels);
    int ImageHeight() const { return layout_.imageHeight; }
    void SetImageHeight(int pixels);
    bool Thumbnails() const { return layout_.thumbnails; }
    void SetThumbnails(bool on);  // stored only; shows at the next repaint
    bool NoThumbBlack() const { return noThumbBlack_; }
    void SetNoThumbBlack(bool on);
    // Auto repaint. While off, changes only change the fields; writing it (either value)
    // brings the scroll range up to date and repaints once.
    bool Refresh() const { return refresh_; }
    void SetRefresh(bool on);

    // The surface and scrolling. Resizing, Scroll and ScrollTo repaint whatever Refresh says.
    QSize SurfaceSize() const { return layout_.surface; }
    void Resize(QSize surface);
    int ScrollValue() const { return layout_.scrollValue; }
    int ScrollMax() const { return scrollMax_; }
    void UpdateScrollRange();
    void Scroll(int amount);   // a mouse-wheel delta; 120 scrolls 7.5 pixels up
    void ScrollTo(int value);  // the scroll bar moved; kept inside 0..ScrollMax
    // Shown exactly while the rows are taller than the surface.
    bool ScrollBarVisible() const { return scrollMax_ > 0; }
    QRect ScrollBarRect() const { return korvel::playlist_control::ScrollBarRect(layout_.surface); }

    // Scrolls just far enough that the row is whole on the surface.
    void ScrollIntoView(int row);
    // The row a selection key moves to, -1 in an empty list. Without a selection Down starts at
    // the top and Up at the bottom.
    enum class ListKey { Up, Down, Home, End };
    int KeyTarget(ListKey key) const;

    // Left button down at surface y: the row there becomes selected, or none below the last row.
    void LeftButtonDown(double y);
    int HitTest(double y) const { return layout_.HitTest(Count(), y); }

    // Geometry at the current scroll position.
    RowSpan VisibleRows() const { return layout_.VisibleRows(Count()); }
    QRect RowRect(int row) const { return layout_.RowRect(row); }
    int SeparatorY(int row) const { return layout_.SeparatorY(row); }
    QRect ThumbnailBox(int row) const { return layout_.ThumbnailBox(row); }
    QRect TextRect(int row) const { return layout_.TextRect(row); }
    // Whether the row draws a thumbnail: it has a picture and the column is on.
    bool ShowsThumbnail(int row) const;

private:
    // The two repaint rules: "range and paint" and "paint only", both subject to Refresh.
    void RangeAndRepaintIfAuto();
    void RepaintIfAuto();
    void Repaint();
    void SetScrollMax(int max);

    std::vector<FancyListItem> items_;
    int selected_ = -1;
    ListLayout layout_;
    bool refresh_ = true;
    bool noThumbBlack_ = false;
    int scrollMax_ = 0;
    std::uint64_t revision_ = 0;
    std::function<void()> repaint_;
};

}  // namespace korvel::playlist_control
