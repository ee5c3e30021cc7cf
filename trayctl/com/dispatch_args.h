#pragma once
// Reading and writing Invoke's arguments the way a typed member declaration takes them: values
// are coerced to the parameter's type, by-reference slots are followed and written back,
// omitted optional arguments take their defaults.

#include <cstdint>
#include <optional>
#include <string>

#include "trayctl/quillon.h"

namespace quillon {

// A failure of the call itself (not a raised error): Invoke returns `hr` without ExcepInfo.
struct DispError {
    HRESULT hr;
};

// Coercions of one value; throw DispError (type mismatch, overflow, missing).
std::int32_t toInt32(const Variant& v);
bool toBool(const Variant& v);
std::string toString(const Variant& v);

class Args {
public:
    Args(Variant* args, std::uint32_t count) : args_(args), count_(args ? count : 0) {}

    std::uint32_t count() const { return count_; }
    // DISP_E_BADPARAMCOUNT unless min <= count <= max.
    void expect(std::uint32_t min, std::uint32_t max) const;

    // A required argument.
    std::int32_t int32(std::uint32_t i) const { return toInt32(required(i)); }
    bool boolean(std::uint32_t i) const { return toBool(required(i)); }
    std::string string(std::uint32_t i) const { return toString(required(i)); }

    // An optional argument: nullopt when omitted (missing, or past the given count).
    std::optional<std::int32_t> optInt32(std::uint32_t i) const;
    std::optional<std::string> optString(std::uint32_t i) const;

    // Writes an out value into a by-reference argument; a by-value argument keeps its value,
    // as the platform's dispatch does with the temporary it passes.
    void setInt32(std::uint32_t i, std::int32_t value) const;

private:
    const Variant& required(std::uint32_t i) const;
    bool omitted(std::uint32_t i) const { return i >= count_ || args_[i].isMissing(); }

    Variant* args_;
    std::uint32_t count_;
};

}  // namespace quillon
