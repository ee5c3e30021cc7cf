#pragma once
// Registered window messages: the same name gives the same number in every process of the user.
//
// The runtime folder holds "messages", one name per line; the n-th line (from 0) is message
// 0xC000 + n. Lines are only ever appended, under an exclusive flock, so a number once given
// never changes. Names compare without regard to case, as on Windows.

#include <string>
#include <unordered_map>

#include "platform/winsys/winsys.h"

namespace korvel::winsys::detail {

// Exported for the unit tests only.
class KORVEL_WINSYS_EXPORT MessageRegistry {
public:
    static constexpr UINT kFirst = 0xC000;
    static constexpr UINT kLast = 0xFFFF;
    static constexpr std::size_t kMaxName = 255;  // an atom name's limit

    // An empty folder: numbers for this process alone.
    explicit MessageRegistry(std::string folder);
    // 0 for an empty or over-long name, a name with a line break or NUL, a full registry, or
    // when the registry file cannot be used.
    UINT registerName(const std::string& name);

private:
    std::string path_;
    std::unordered_map<std::string, UINT> known_;  // folded name -> number
};

}  // namespace korvel::winsys::detail
