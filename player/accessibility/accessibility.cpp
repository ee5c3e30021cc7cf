/*
 * Connects the player to Qt's accessibility in both directions. For queries, Factory picks an
 * interface by widget type, and those interfaces reach the player through the pointer
 * BridgedPlayer returns. For announcements, the bridge listens to the player's events and turns
 * volume changes and seeks into value events, and a new current entry into a new description of
 * the list.
 */
#include "player/accessibility/accessibility.h"

#include "player/accessibility/accessible_chrome.h"
#include "player/accessibility/accessible_playlist.h"
#include "player/core/player_view.h"
#include "player/playlist_control/fancy_list.h"
#include "player/ui/chrome_focus.h"
#include "player/ui/main_window.h"
#include "player/ui/progress_bar.h"

#include <QAccessible>

namespace korvel::accessibility {

namespace {

// Not owned: set by the bridge's constructor and null again after its destructor, so callers must
// check it on each use.
core::PlayerView* bridged = nullptr;

// Returning null leaves the object to Qt's other factories, so widgets not matched here keep their
// standard interface.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* button = qobject_cast<ui::ChromeButtonFocus*>(object)) return new AccessibleChromeButton(button);
    if (auto* bar = qobject_cast<ui::ProgressBar*>(object)) return new AccessibleSlider(bar, PositionValues());
    if (auto* slider = qobject_cast<ui::VolumeSlider*>(object)) return new AccessibleSlider(slider, VolumeValues());
    if (auto* list = qobject_cast<playlist_control::FancyList*>(object)) return new AccessibleFancyList(list);
    // Frameless, the main window would read as a mere filler; it is the application's window,
    // named by its caption.
    if (auto* window = qobject_cast<ui::MainWindow*>(object)) return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

void valueChanged(QWidget* slider, double value) {
    if (!QAccessible::isActive()) return;
    QAccessibleValueChangeEvent event(slider, value);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

core::PlayerView* BridgedPlayer() { return bridged; }

// The static local runs its lambda on the first call only, so the call from the bridge's
// constructor does not install Factory a second time.
void InstallAccessibleWidgets() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

AccessibilityBridge::AccessibilityBridge(core::PlayerView& player, ui::MainWindow& window)
    : player_(player), window_(window) {
    bridged = &player;
    InstallAccessibleWidgets();
    player.events().subscribe(*this);
}

AccessibilityBridge::~AccessibilityBridge() {
    player_.events().unsubscribe(*this);
    bridged = nullptr;
}

void AccessibilityBridge::volumeChanged() {
    valueChanged(window_.volumeSlider(), player_.volume());
}

// Announced in seconds, the unit PositionValues reports: 90500 ms becomes 90.5.
void AccessibilityBridge::positionJumped(double timeMs) { valueChanged(window_.progressBar(), timeMs / 1000.0); }

void AccessibilityBridge::currentEntryChanged() {
    // The list says which entry plays; a screen reader hears the change of its description.
    const core::PlaylistEntry* entry = player_.currentEntry();
    playlist_control::FancyList& list = window_.playlist();
    // Without a current entry the text is empty, which clears the description left by the last
    // one.
    const QString playing = entry ? QStringLiteral("Playing ") + QString::fromStdString(entry->title) : QString();
    if (list.accessibleDescription() == playing) return;
    list.setAccessibleDescription(playing);  // Qt announces the change
}

}  // namespace korvel::accessibility
