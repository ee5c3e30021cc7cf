#pragma once
// The options dialog's way to the running player: the player's settings operations, and the
// file-type icons from the associations the desktop has now.

#include "filetypes/associations.h"
#include "player/core/player.h"
#include "player/options/options_host.h"

namespace korvel::app {

class PlayerOptionsHost : public options::OptionsHost {
public:
    PlayerOptionsHost(core::Player& player, const filetypes::Associations& associations)
        : player_(player), associations_(associations) {}

    core::Settings LoadConfigurations() override { return player_.ReloadSettings(); }
    void ApplyOptions(const core::Settings& settings) override { player_.ApplyOptions(settings); }
    void SetLoadedOptions() override { player_.SetLoadedOptions(); }
    QImage typeIcon(int index) override;
    bool resumeEnabled() override { return player_.resumeEnabled(); }
    void setResumeEnabled(bool enabled) override { player_.Execute("setResume", enabled ? 1 : 0); }

private:
    core::Player& player_;
    const filetypes::Associations& associations_;
};

}  // namespace korvel::app
