#pragma once
// The key/value store as a per-user INI file: $XDG_CONFIG_HOME/korvel/<application>.ini.
// The single-instance records live there, so a store that cannot be used is never silent: a
// folder of this user standing at the file's path is moved aside (removed when empty), and
// what still keeps the file from being read or written is told once on stderr.

#include "platform/system/key_value_store.h"

namespace korvel::sys {

class SettingsStore : public KeyValueStore {
public:
    explicit SettingsStore(std::string application);
    std::string get(const std::string& section, const std::string& key,
                    const std::string& fallback) const override;
    bool set(const std::string& section, const std::string& key, const std::string& value) override;

    // The INI file's path.
    std::string fileName() const;

private:
    std::string application_;
    mutable bool told_ = false;
    void tell(const std::string& what) const;
};

}  // namespace korvel::sys
