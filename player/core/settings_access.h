#pragma once
// The options dialog's way to the settings, and its only way into the core: the settings re-read
// from the file, the edited values applied (the file associations changed and the file saved at
// once), and the settings taken by the window when the dialog closes.

#include "player/core/settings/settings.h"

namespace korvel::core {

class SettingsAccess {
public:
    virtual ~SettingsAccess() = default;
    virtual const Settings& ReloadSettings() = 0;
    virtual void ApplyOptions(const Settings& edited) = 0;
    virtual void SetLoadedOptions() = 0;
};

}  // namespace korvel::core
