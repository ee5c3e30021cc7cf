#pragma once
// The values of the options dialog's controls, filled from the settings record and applied back
// onto it, and the four buttons that set the type list's check marks. Plain C++: the dialog
// widget only copies these values to and from its controls.

#include "filetypes/file_types.h"
#include "player/core/settings/settings.h"

#include <array>
#include <optional>

namespace korvel::options {

static_assert(filetypes::kTypeCount == core::kAssociationFlagCount);
using CheckMarks = std::array<bool, filetypes::kTypeCount>;  // by type index

// Each option group holds the index of its selected button, or none.
struct FormValues {
    std::optional<int> openOption;      // SSOUseSame 0, SSOUseNew 1
    bool launchFiles = false;
    std::optional<int> titleOption;     // SSODisplayFile 0, SSODisplayFull 1, SSODonT 2
    bool alwaysOnTop = false;
    bool showIn = false;
    bool rememberLastPos = false;
    bool rememberLastSize = false;
    bool keepHistory = false;
    bool disableScreenSaver = false;
    std::optional<int> playlistOption;  // SSOptLeft 0, SSOptRIGHT 1, SSOptTop 2, SSOptBottom 3, SSOptFill 4
    CheckMarks checked{};               // the type list's check marks
    friend bool operator==(const FormValues&, const FormValues&) = default;
};

inline constexpr int kOpenOptions = 2, kTitleOptions = 3, kPlaylistOptions = 5;

// The controls for a settings record: a group whose setting is outside its buttons selects none;
// a check box or check mark is set for any flag that is not 0.
FormValues FillControls(const core::Settings& settings);

// The record with the controls' values: check boxes and marks as 1 or 0, and each group's setting
// the selected button's index (left as it was when none is selected). Fields the dialog does not
// show keep their values.
core::Settings ApplyControls(const FormValues& values, core::Settings settings);

// The check marks with type `index` ticked (on) or unticked, and with it every type that shares
// its MIME type.
CheckMarks TickType(CheckMarks checked, std::size_t index, bool on);

enum class ListButton { SelectAll, DeselectAll, AudioFiles, VideoFiles };
// The check marks after a press of a list button.
CheckMarks PressListButton(ListButton button, CheckMarks checked);

}  // namespace korvel::options
