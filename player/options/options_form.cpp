/*
 * Converts between the settings record and the values of the dialog's controls, and works out the
 * type list's check marks after a tick or a list button. FillControls and ApplyControls are a
 * pair: a field added to one needs its line in the other, or the user's edit is lost. Each
 * function returns its result and keeps nothing between calls.
 */
#include "player/options/options_form.h"

#include <initializer_list>

namespace korvel::options {

namespace {

// The upper bound is exclusive: with 3 title options, 2 selects the last button, while 3 or -1
// selects none.
std::optional<int> selected(int value, int count) {
    return value >= 0 && value < count ? std::optional<int>(value) : std::nullopt;
}

std::int16_t flag(bool on) { return on ? 1 : 0; }

// The list's own numbering: item 1 is type 0.
void setItems(CheckMarks& checked, std::initializer_list<int> items, bool on) {
    // Item 21 becomes index 20. Items must start at 1, since 0 would wrap to a huge index.
    for (int item : items) checked[static_cast<std::size_t>(item - 1)] = on;
}

}  // namespace

FormValues FillControls(const core::Settings& s) {
    FormValues v;
    v.openOption = selected(s.UseNewInstance, kOpenOptions);
    v.launchFiles = s.LaunchFiles != 0;
    v.titleOption = selected(s.TitleDisplay, kTitleOptions);
    v.alwaysOnTop = s.AlwaysOnTop != 0;
    v.showIn = s.ShowIn != 0;
    v.rememberLastPos = s.RememberLastPos != 0;
    v.rememberLastSize = s.RememberLastSize != 0;
    v.keepHistory = s.KeepHistory != 0;
    v.disableScreenSaver = s.DisableScreenSaver != 0;
    for (std::size_t i = 0; i < v.checked.size(); ++i) v.checked[i] = s.AssociationFlags[i] != 0;
    v.playlistOption = selected(s.PlaylistPosition, kPlaylistOptions);
    return v;
}

// A group with no selection keeps the record's number: a TitleDisplay of 7 fills as none and comes
// back as 7. Flags are normalised instead, so a 5 comes back as 1.
core::Settings ApplyControls(const FormValues& v, core::Settings s) {
    if (v.openOption) s.UseNewInstance = static_cast<std::int16_t>(*v.openOption);
    s.LaunchFiles = flag(v.launchFiles);
    if (v.titleOption) s.TitleDisplay = static_cast<std::int16_t>(*v.titleOption);
    s.AlwaysOnTop = flag(v.alwaysOnTop);
    s.KeepHistory = flag(v.keepHistory);
    s.RememberLastPos = flag(v.rememberLastPos);
    s.RememberLastSize = flag(v.rememberLastSize);
    s.ShowIn = flag(v.showIn);
    s.DisableScreenSaver = flag(v.disableScreenSaver);
    for (std::size_t i = 0; i < v.checked.size(); ++i) s.AssociationFlags[i] = flag(v.checked[i]);
    if (v.playlistOption) s.PlaylistPosition = *v.playlistOption;
    return s;
}

CheckMarks TickType(CheckMarks checked, std::size_t index, bool on) {
    for (const std::size_t type : filetypes::TypesSharingMimeType(index)) checked[type] = on;
    return checked;
}

CheckMarks PressListButton(ListButton button, CheckMarks checked) {
    switch (button) {
        case ListButton::SelectAll: checked.fill(true); break;
        case ListButton::DeselectAll: checked.fill(false); break;
        case ListButton::AudioFiles:
            // Cleared first, so earlier ticks do not survive the press.
            checked.fill(false);
            setItems(checked, {1, 3, 4, 9, 13, 21}, true);
            break;
        case ListButton::VideoFiles:
            checked.fill(true);
            setItems(checked, {1, 3, 5, 9, 13, 21}, false);
            break;
    }
    return checked;
}

}  // namespace korvel::options
