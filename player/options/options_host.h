#pragma once
// What the options dialog asks of the player: its only way to it.

#include "player/core/settings/settings.h"

#include <QImage>

namespace korvel::options {

class OptionsHost {
public:
    virtual ~OptionsHost() = default;
    // Re-reads the settings file; the controls fill from the record it returns.
    virtual core::Settings LoadConfigurations() = 0;
    // The player takes the dialog's values, associates or de-associates every type by its flag
    // and saves the settings file.
    virtual void ApplyOptions(const core::Settings& settings) = 0;
    // The dialog is closing: the main window takes its settings.
    virtual void SetLoadedOptions() = 0;
    // The picture of type `index` in the list (its class's icon, or the stock unknown one).
    virtual QImage typeIcon(int index) = 0;
    // Whether files start where they were left; kept by the player apart from the settings file.
    virtual bool resumeEnabled() = 0;
    virtual void setResumeEnabled(bool enabled) = 0;
};

}  // namespace korvel::options
