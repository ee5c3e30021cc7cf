#pragma once
// Shortening a label's text with "..." so that it fits the label, measured by a function the
// caller gives (the widget side measures with the label's font).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace korvel::ui {

// The ellipsis styles callers pass as flags.
inline constexpr std::uint32_t kPathEllipsis = 16384;  // the middle goes; the name after the last "/" stays
inline constexpr std::uint32_t kEndEllipsis = 32768;   // the end goes

inline constexpr std::string_view kEllipsis = "...";

// The width a text may take in a label of this many pixels: 96 % of it, rounded.
int EllipsisWidth(int labelWidthPx);

// The width in pixels of a UTF-8 text.
using TextWidth = std::function<int(std::string_view)>;

struct Ellipsized {
    std::string text;
    bool shortened = false;  // the label's tooltip then holds the full text
};

// The text as it fits in the label: unchanged when it fits, else shortened in the style the
// flags name (end style unless the path style is asked for). Characters are never cut apart.
Ellipsized ModTxtEllipse(std::string_view text, int labelWidthPx, std::uint32_t flags, const TextWidth& width);

}  // namespace korvel::ui
