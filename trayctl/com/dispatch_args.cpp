/*
 * Converts Variant arguments to the types a member expects and writes results back through
 * by-reference ones. Args checks that an argument is present and then hands it to toInt32, toBool
 * or toString. Failures are thrown as DispError, which guardedInvoke turns into the call's status.
 */
#include "trayctl/com/dispatch_args.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quillon {

namespace {

std::string trimmed(const std::string& s) {
    auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool equalsNoCase(const std::string& a, const char* b) {
    std::size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        // Folds ASCII letters only, so the result does not depend on the locale.
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// Truth is -1, for a Bool and for the text "true" alike. Other text must be a number, which is
// rounded and then checked for range.
std::int32_t toInt32(const Variant& arg) {
    const Variant& v = arg.value();
    switch (v.type) {
        case VarType::Empty: return 0;
        case VarType::Int32: return v.i;
        case VarType::Bool: return v.b ? -1 : 0;
        case VarType::String: {
            std::string text = trimmed(v.s);
            if (equalsNoCase(text, "true")) return -1;
            if (equalsNoCase(text, "false")) return 0;
            // Without this test blank text would count as 0: strtod consumes nothing, and end then
            // equals the end of the empty text.
            if (text.empty()) throw DispError{DISP_E_TYPEMISMATCH};
            errno = 0;
            char* end = nullptr;
            double number = std::strtod(text.c_str(), &end);
            // The whole text must be used, so "12abc" is a mismatch. So is "1e999", which strtod
            // turns into infinity.
            if (end != text.c_str() + text.size() || std::isnan(number) || std::isinf(number))
                throw DispError{DISP_E_TYPEMISMATCH};
            number = std::nearbyint(number);  // halves to the even neighbour
            // Tested after rounding and before the cast, which is undefined out of range.
            // 2147483647.4 rounds down and passes; 2147483647.5 rounds up and overflows.
            if (number < double(std::numeric_limits<std::int32_t>::min()) ||
                number > double(std::numeric_limits<std::int32_t>::max()))
                throw DispError{DISP_E_OVERFLOW};
            return std::int32_t(number);
        }
        case VarType::Missing: throw DispError{DISP_E_PARAMNOTOPTIONAL};
        default: throw DispError{DISP_E_TYPEMISMATCH};
    }
}

bool toBool(const Variant& arg) {
    const Variant& v = arg.value();
    if (v.type == VarType::Bool) return v.b;
    // Text follows the integer rules: "false" is false, and so is "0.4", which rounds to 0.
    return toInt32(v) != 0;
}

std::string toString(const Variant& arg) {
    const Variant& v = arg.value();
    switch (v.type) {
        case VarType::Empty: return {};
        case VarType::String: return v.s;
        case VarType::Int32: return std::to_string(v.i);
        case VarType::Bool: return v.b ? "True" : "False";
        case VarType::Missing: throw DispError{DISP_E_PARAMNOTOPTIONAL};
        default: throw DispError{DISP_E_TYPEMISMATCH};
    }
}

void Args::expect(std::uint32_t min, std::uint32_t max) const {
    if (count_ < min || count_ > max) throw DispError{DISP_E_BADPARAMCOUNT};
}

const Variant& Args::required(std::uint32_t i) const {
    if (i >= count_) throw DispError{DISP_E_BADPARAMCOUNT};
    // A null reference is refused first, before the argument is asked for its value.
    if (args_[i].type == VarType::ByRef && !args_[i].ref) throw DispError{E_POINTER};
    if (args_[i].isMissing()) throw DispError{DISP_E_PARAMNOTOPTIONAL};
    return args_[i].value();
}

std::optional<std::int32_t> Args::optInt32(std::uint32_t i) const {
    // Only omission gives nullopt; a value that is present but cannot be converted still throws.
    if (omitted(i)) return std::nullopt;
    return toInt32(required(i));
}

std::optional<std::string> Args::optString(std::uint32_t i) const {
    if (omitted(i)) return std::nullopt;
    return toString(required(i));
}

void Args::setInt32(std::uint32_t i, std::int32_t value) const {
    if (i >= count_ || args_[i].type != VarType::ByRef || !args_[i].ref) return;
    Variant& slot = *args_[i].ref;
    // A Bool or String slot keeps its type: 5 is stored as true or as "5". Any other slot becomes
    // an Int32.
    switch (slot.type) {
        case VarType::Bool: slot.b = value != 0; break;
        case VarType::String: slot.s = std::to_string(value); break;
        default: slot = Variant::int32(value); break;
    }
}

}  // namespace quillon
