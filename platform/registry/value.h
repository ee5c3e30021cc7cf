#pragma once

#include <cstdint>
#include <string>

namespace korvel::registry {

// The Windows type numbers: REG_SZ = 1, REG_EXPAND_SZ = 2. Only string types are kept.
enum class ValueType : std::uint32_t {
    String = 1,
    ExpandString = 2,
};

constexpr bool isSupported(ValueType type) {
    return type == ValueType::String || type == ValueType::ExpandString;
}

struct Value {
    ValueType type = ValueType::String;
    std::string data;  // UTF-8 bytes as written; may hold NULs

    friend bool operator==(const Value&, const Value&) = default;
};

}  // namespace korvel::registry
