#pragma once
// The window for assistive technology (AT-SPI on Linux): Qt's accessibility answers for the
// custom widgets (the drawn buttons' stand-ins, the progress bar, the volume slider and the
// playlist), and what the player announces that a screen reader should hear (the volume, a
// seek, the entry that now plays). What assistive technology does runs through the player's
// command table, as the mouse and the keys do.

#include "player/core/events.h"

namespace korvel::core {
class PlayerView;
}
namespace korvel::ui {
class MainWindow;
}

namespace korvel::accessibility {

// Qt keeps the first answer it made for a widget, and widgets ask already while they are being
// built: the answers for ours are installed once, before the first window is made.
void InstallAccessibleWidgets();

// One bridge per player, made before the window is shown.
class AccessibilityBridge : private core::PlayerListener {
public:
    AccessibilityBridge(core::PlayerView& player, ui::MainWindow& window);
    ~AccessibilityBridge() override;
    AccessibilityBridge(const AccessibilityBridge&) = delete;
    AccessibilityBridge& operator=(const AccessibilityBridge&) = delete;

private:
    void volumeChanged() override;
    void positionJumped(double timeMs) override;
    void currentEntryChanged() override;

    core::PlayerView& player_;
    ui::MainWindow& window_;
};

// The player the buttons, sliders and rows act on; none while no bridge is there.
core::PlayerView* BridgedPlayer();

}  // namespace korvel::accessibility
