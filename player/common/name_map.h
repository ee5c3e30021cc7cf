#pragma once
// A codec-name map read from "audiomaps.txt" / "videomaps.txt": lines "key, display name".

#include <map>
#include <optional>
#include <string>

namespace korvel::common {

class NameMap {
public:
    // A key that reads as a number is kept as a number and so never matches a codec name.
    // Returns false (and keeps the first value) when the key is already present.
    bool add(const std::string& key, const std::string& value);
    std::optional<std::string> find(const std::string& codec) const;
    std::size_t size() const { return textKeys_.size() + numberKeys_.size(); }

private:
    std::map<std::string, std::string> textKeys_;
    std::map<double, std::string> numberKeys_;
};

struct MapFileResult {
    NameMap map;
    bool complete = true;  // false: missing or unreadable file, or a repeated key
};

// Reads what can be read: a broken file still yields the entries before and after the fault.
MapFileResult ReadMapFile(const std::string& path);

}  // namespace korvel::common
