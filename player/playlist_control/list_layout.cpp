/*
 * Turns a scroll position and a row height into places on the surface, and turns a point or a
 * wheel step back into a row or a scroll position. The row rectangles and the separator are
 * offsets from RowTop, added up in 64 bits and narrowed by Clamped last. Nothing is remembered
 * between calls: each result follows from the layout's fields and the arguments.
 */
#include "player/playlist_control/list_layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "player/common/rounding.h"

namespace korvel::playlist_control {

namespace {

// Row offsets are products of two 32-bit numbers; they are worked out in 64 bits and
// stuck to the int range so that absurd heights cannot wrap round into small positions.
int Clamped(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Negative for a row that starts above the surface: with 64-pixel rows scrolled by 100, row 1
// starts at -36.
std::int64_t RowTop(const ListLayout& l, int row) { return std::int64_t{row} * l.itemHeight - l.scrollValue; }

}  // namespace

RowSpan ListLayout::VisibleRows(int count) const {
    // A zero or negative row height has no visible rows (and must not divide).
    if (itemHeight < 1 || count < 1) return {};
    const int first = std::max(0, scrollValue) / itemHeight;
    // One row is added because the first may be cut at the top. On a 200-pixel surface with
    // 64-pixel rows, scroll 127 gives rows 1 to 5, and row 5 starts at 193.
    const std::int64_t last = std::int64_t{first} + std::max(0, surface.height()) / itemHeight + 1;
    // When the list is scrolled past its end, last falls below first, which RowSpan counts as
    // empty.
    return {first, Clamped(std::min<std::int64_t>(last, count - 1))};
}

QRect ListLayout::RowRect(int row) const {
    return {0, Clamped(RowTop(*this, row)), surface.width(), itemHeight - 1};
}

int ListLayout::SeparatorY(int row) const { return Clamped(RowTop(*this, row) + itemHeight - 1); }

QRect ListLayout::ThumbnailBox(int row) const {
    return {padding, Clamped(RowTop(*this, row) + padding), imageWidth, imageHeight};
}

QRect ListLayout::TextRect(int row) const {
    int left = padding;
    if (thumbnails) left += imageWidth + padding;
    const std::int64_t top = RowTop(*this, row) + padding;
    // The bottom has no margin, so a 64-pixel row with padding 8 leaves 56 pixels for text.
    const std::int64_t bottom = RowTop(*this, row) + itemHeight;
    const int right = surface.width() - padding;
    return {left, Clamped(top), right - left, Clamped(bottom - top)};
}

int ListLayout::HitTest(int count, double y) const {
    if (itemHeight < 1) return -1;
    const std::int64_t position = common::RoundToInt32(scrollValue + y);
    // Must come before the division, which truncates towards zero and would make -5 a hit on row
    // 0.
    if (position < 0) return -1;
    const std::int64_t row = position / itemHeight;
    return row < count ? static_cast<int>(row) : -1;
}

int ListLayout::ScrollRangeMax(int count) const {
    if (count < 1) return 0;
    // Ten rows of 64 pixels on a 200-pixel surface can scroll by 440.
    const std::int64_t overflow = std::int64_t{count} * itemHeight - surface.height();
    return overflow < 1 ? 0 : Clamped(overflow);
}

int ScrollPosition(int value, int max, int amount) {
    // Dividing by 16.0 keeps the fraction until the rounding; amount 160 moves 100 to 90.
    const int position = common::RoundToInt32(value - amount / 16.0);
    // The upper bound is raised to 0 because std::clamp is undefined when it lies below the lower
    // one.
    return std::clamp(position, 0, std::max(0, max));
}

QRect ScrollBarRect(QSize surface) {
    return {surface.width() - kScrollBarWidth - 4, 0, kScrollBarWidth, surface.height() - 4};
}

}  // namespace korvel::playlist_control
