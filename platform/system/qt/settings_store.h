#pragma once
// The key/value store as a per-user INI file: $XDG_CONFIG_HOME/korvel/<application>.ini.

#include "platform/system/key_value_store.h"

namespace korvel::sys {

class SettingsStore : public KeyValueStore {
public:
    explicit SettingsStore(std::string application);
    std::string get(const std::string& section, const std::string& key,
                    const std::string& fallback) const override;
    bool set(const std::string& section, const std::string& key, const std::string& value) override;

private:
    std::string application_;
};

}  // namespace korvel::sys
