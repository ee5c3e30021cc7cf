#pragma once
// The pieces of the window chrome by hit index, and the four states a button is drawn in.

#include <cstdint>

namespace korvel::core {

enum class ChromeButton : int {
    Close = 0, Maximize = 1, Minimize = 2, TitleBar = 7,
    Play = 8, Pause = 9, Stop = 10, Previous = 11, Rewind = 12, Next = 13, FastForward = 14,
    MediaInfo = 15, FullScreen = 16, Playlist = 17, Dvd = 18, Open = 19, Sound = 20,
    AppIcon = 23,
};
inline constexpr int kChromeButtonCount = 24;

enum class ButtonState : std::int32_t { Normal = 0, Hovered = 1, Pressed = 2, Disabled = 3 };

}  // namespace korvel::core
