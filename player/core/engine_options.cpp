#include "player/core/engine_options.h"

#include "player/core/settings/settings.h"

namespace korvel::core {

EngineOptions SaveVLCOptions(const Settings& s) {
    return {"overlay",
            "snapshot-prefix=" + s.SnapshotPrefix,
            "snapshot-path=" + s.SnapshotFolder,
            "snapshot-format=PNG",
            std::string(s.SnapshotPreview == 0 ? "no-" : "") + "snapshot-preview",
            "snapshot-sequential",
            std::string(s.DisableScreenSaver == 0 ? "no-" : "") + "disable-screensaver",
            "snapshot-Width=640",
            "snapshot-Height=480"};
}

}  // namespace korvel::core
