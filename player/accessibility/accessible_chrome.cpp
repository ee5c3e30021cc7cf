/*
 * Lets assistive technology read and operate the drawn buttons and the two sliders. Buttons look
 * up their row in the core's table for the help text and for what a press runs. Both sliders share
 * one class and differ only in the SliderValues they are given, a set of functions that read the
 * player or execute a command on it. The player is fetched through BridgedPlayer at each use,
 * since it may be absent.
 */
#include "player/accessibility/accessible_chrome.h"

#include "player/accessibility/accessibility.h"
#include "player/core/player_view.h"
#include "player/ui/chrome_focus.h"

#include <algorithm>
#include <cmath>

namespace korvel::accessibility {

AccessibleChromeButton::AccessibleChromeButton(ui::ChromeButtonFocus* button)
    : QAccessibleWidget(button, QAccessible::Button) {}

QString AccessibleChromeButton::text(QAccessible::Text t) const {
    if (t != QAccessible::Description) return QAccessibleWidget::text(t);
    const core::ButtonRow* row = core::FindButton(static_cast<ui::ChromeButtonFocus*>(widget())->button());
    if (!row) return {};
    // A row with no click command is described by its press command; an unknown command gives an
    // empty description.
    const core::CommandDescriptor* command = core::FindCommand(row->onClick.empty() ? row->onPress : row->onClick);
    return command ? QString::fromUtf8(command->help.data(), static_cast<qsizetype>(command->help.size())) : QString();
}

QStringList AccessibleChromeButton::actionNames() const {
    return {pressAction(), setFocusAction()};
}

// Only the enabled check happens during the call; the press itself is queued on the button, so Qt
// discards it if the button is destroyed first.
void AccessibleChromeButton::doAction(const QString& actionName) {
    auto* button = static_cast<ui::ChromeButtonFocus*>(widget());
    if (actionName == pressAction()) {
        if (!button->isEnabled()) return;
        // After the reader's call has its answer: a press may open a dialog or a menu that waits
        // for the user.
        QMetaObject::invokeMethod(button, [button] {
            // Row and player are looked up when the queued call runs, because the bridge may have
            // gone since the request.
            const core::ButtonRow* row = core::FindButton(button->button());
            core::PlayerView* player = BridgedPlayer();
            // Without a player, or for a row that runs no command, the button's own activation
            // takes over.
            if (!player || !row || !row->runsCommand()) return button->activate();
            // What a click runs: the press, the release and the click of the button's row.
            const int index = static_cast<int>(button->button());
            for (const char* key : {"buttonPress", "buttonRelease", "buttonClick"}) player->Execute(key, index);
        }, Qt::QueuedConnection);
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList AccessibleChromeButton::keyBindingsForAction(const QString& actionName) const {
    if (actionName == pressAction()) return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

namespace {
// Negative times read as 0, so a length used as a maximum is never below the minimum: -1 gives
// 0.0, 90500 gives 90.5.
double seconds(double ms) { return std::max(0.0, ms) / 1000.0; }
}  // namespace

// The static object lives until the program ends, which AccessibleSlider relies on, as it keeps
// only a reference. Reading divides by 1000 and setting multiplies again: 90.5 is sent to seekTo
// as 90500.
const SliderValues& PositionValues() {
    static const SliderValues values{
        [](const core::PlayerView& p) { return seconds(p.timeMs()); },
        [](const core::PlayerView& p) { return seconds(p.lengthMs()); },
        [](core::PlayerView& p, double value) { p.Execute("seekTo", value * 1000.0); },
    };
    return values;
}

const SliderValues& VolumeValues() {
    static const SliderValues values{
        [](const core::PlayerView& p) { return static_cast<double>(p.volume()); },
        [](const core::PlayerView&) { return 100.0; },
        [](core::PlayerView& p, double value) { p.Execute("setVolume", static_cast<int>(std::lround(value))); },
    };
    return values;
}

AccessibleSlider::AccessibleSlider(QWidget* bar, const SliderValues& values)
    : QAccessibleWidget(bar, QAccessible::Slider), values_(values) {}

void* AccessibleSlider::interface_cast(QAccessible::InterfaceType type) {
    // The cast to the second base must come before the conversion to void*, as that base may lie
    // at another address than this.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QVariant AccessibleSlider::currentValue() const {
    const core::PlayerView* player = BridgedPlayer();
    return player ? values_.current(*player) : 0.0;
}

QVariant AccessibleSlider::maximumValue() const {
    const core::PlayerView* player = BridgedPlayer();
    return player ? values_.maximum(*player) : 0.0;
}

void AccessibleSlider::setCurrentValue(const QVariant& value) {
    bool ok = false;
    const double v = value.toDouble(&ok);
    // A value from outside: only a finite number, kept inside the slider's range.
    core::PlayerView* player = BridgedPlayer();
    if (!player || !ok || !std::isfinite(v)) return;
    // Values beyond the end are pulled in, not refused: a volume of 250 sets 100, and 500 seconds
    // in an entry of 180 seeks to 180.
    values_.set(*player, std::clamp(v, 0.0, values_.maximum(*player)));
}

}  // namespace korvel::accessibility
