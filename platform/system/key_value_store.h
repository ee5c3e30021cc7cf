#pragma once
// The per-user key/value settings store (application, section, key), where the single-instance
// records live.

#include <map>
#include <string>

namespace korvel::sys {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::string get(const std::string& section, const std::string& key,
                            const std::string& fallback) const = 0;
    // false when the value could not be stored
    virtual bool set(const std::string& section, const std::string& key, const std::string& value) = 0;
};

class MemoryKeyValueStore : public KeyValueStore {
public:
    std::string get(const std::string& section, const std::string& key,
                    const std::string& fallback) const override {
        auto it = values.find(section + "/" + key);
        return it == values.end() ? fallback : it->second;
    }
    bool set(const std::string& section, const std::string& key, const std::string& value) override {
        if (failWrites) return false;
        values[section + "/" + key] = value;
        return true;
    }
    std::map<std::string, std::string> values;
    bool failWrites = false;
};

}  // namespace korvel::sys
