#include "player/ui/text_ellipsis.h"

#include <cmath>
#include <vector>

namespace korvel::ui {

int EllipsisWidth(int labelWidthPx) { return static_cast<int>(std::lround(labelWidthPx * 0.96)); }

namespace {

// Byte offsets where the characters of a UTF-8 text start, and its end.
std::vector<std::size_t> characterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    starts.push_back(text.size());
    return starts;
}

// The largest n in [0, most] for which fits(n) holds, fits being true up to some n and false
// beyond; -1 when not even 0 fits.
template <typename Fits>
int largestFitting(int most, Fits fits) {
    if (!fits(0)) return -1;
    int low = 0, high = most;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (fits(mid)) low = mid;
        else high = mid - 1;
    }
    return low;
}

struct Characters {
    std::string_view text;
    std::vector<std::size_t> starts = characterStarts(text);
    int count() const { return static_cast<int>(starts.size()) - 1; }
    std::string_view first(int n) const { return text.substr(0, starts[n]); }
    std::string_view last(int n) const { return text.substr(starts[count() - n]); }
};

std::string endEllipsis(std::string_view text, int room, const TextWidth& width) {
    const Characters chars{text};
    const auto candidate = [&](int n) { return std::string(chars.first(n)) + std::string(kEllipsis); };
    const int n = largestFitting(chars.count(), [&](int k) { return width(candidate(k)) <= room; });
    return candidate(std::max(n, 0));
}

// Beginning and end kept, the middle replaced.
std::string middleEllipsis(std::string_view text, int room, const TextWidth& width) {
    const Characters chars{text};
    const auto candidate = [&](int n) {
        return std::string(chars.first((n + 1) / 2)) + std::string(kEllipsis) + std::string(chars.last(n / 2));
    };
    const int n = largestFitting(chars.count(), [&](int k) { return width(candidate(k)) <= room; });
    return candidate(std::max(n, 0));
}

// As much of the folders as fits before the "...", then the name after the last "/".
std::string pathEllipsis(std::string_view text, int room, const TextWidth& width) {
    const std::size_t slash = text.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return middleEllipsis(text, room, width);
    const Characters folders{text.substr(0, slash)};
    const std::string_view name = text.substr(slash);
    const auto candidate = [&](int n) { return std::string(folders.first(n)) + std::string(kEllipsis) + std::string(name); };
    const int n = largestFitting(folders.count(), [&](int k) { return width(candidate(k)) <= room; });
    if (n >= 0) return candidate(n);
    // Not even the name fits: its beginning stays.
    return endEllipsis(std::string(kEllipsis) + std::string(name), room, width);
}

}  // namespace

Ellipsized ModTxtEllipse(std::string_view text, int labelWidthPx, std::uint32_t flags, const TextWidth& width) {
    const int room = EllipsisWidth(labelWidthPx);
    if (width(text) <= room) return {std::string(text), false};
    std::string shortened =
        (flags & kPathEllipsis) ? pathEllipsis(text, room, width) : endEllipsis(text, room, width);
    const bool changed = shortened != text;
    return {std::move(shortened), changed};
}

}  // namespace korvel::ui
