#pragma once
// The options dialog's way to the running player: the core's settings access, and the file-type
// icons from the associations the desktop has now.

#include "filetypes/associations.h"
#include "player/core/player_view.h"
#include "player/core/settings_access.h"
#include "player/options/options_host.h"

namespace korvel::app {

class PlayerOptionsHost : public options::OptionsHost {
public:
    PlayerOptionsHost(core::SettingsAccess& settings, core::PlayerView& player,
                      const filetypes::Associations& associations)
        : settings_(settings), player_(player), associations_(associations) {}

    core::Settings LoadConfigurations() override { return settings_.ReloadSettings(); }
    void ApplyOptions(const core::Settings& settings) override { settings_.ApplyOptions(settings); }
    void SetLoadedOptions() override { settings_.SetLoadedOptions(); }
    QImage typeIcon(int index) override;
    bool resumeEnabled() override { return player_.resumeEnabled(); }
    void setResumeEnabled(bool enabled) override { player_.Execute("setResume", enabled ? 1 : 0); }

private:
    core::SettingsAccess& settings_;
    core::PlayerView& player_;  // the choices kept outside the settings file, through its commands
    const filetypes::Associations& associations_;
};

}  // namespace korvel::app
