/*
 * Loads and stores single named values in a property bag. The writers leave out a value equal to
 * its fallback unless saveAll is set, so reading needs the same fallback to restore it.
 */
#include "trayctl/com/persist.h"

namespace quillon {

namespace {

// The stored value, or nullopt when the bag has no such name.
std::optional<Variant> read(IPropertyBag* bag, const char* name) {
    Variant v;
    HRESULT hr = bag->Read(name, &v);
    if (hr == E_INVALIDARG) return std::nullopt;
    if (failed(hr)) throw ComError{hr, kLibraryName, "The property bag could not be read"};
    return v.value();
}

}  // namespace

std::int32_t readInt32(IPropertyBag* bag, const char* name, std::int32_t fallback) {
    auto v = read(bag, name);
    // The fallback covers an absent name only; a stored value of the wrong kind makes toInt32
    // throw.
    return v ? toInt32(*v) : fallback;
}

bool readBool(IPropertyBag* bag, const char* name, bool fallback) {
    auto v = read(bag, name);
    return v ? toBool(*v) : fallback;
}

std::string readString(IPropertyBag* bag, const char* name, const std::string& fallback) {
    auto v = read(bag, name);
    return v ? toString(*v) : fallback;
}

bool writeInt32(IPropertyBag* bag, const char* name, std::int32_t value, std::int32_t fallback, bool saveAll) {
    // Leaving out a default counts as success.
    if (value == fallback && !saveAll) return true;
    Variant v = Variant::int32(value);
    // A failed write is reported as false, whereas a failed read throws.
    return succeeded(bag->Write(name, &v));
}

bool writeBool(IPropertyBag* bag, const char* name, bool value, bool fallback, bool saveAll) {
    if (value == fallback && !saveAll) return true;
    Variant v = Variant::boolean(value);
    return succeeded(bag->Write(name, &v));
}

bool writeString(IPropertyBag* bag, const char* name, const std::string& value, const std::string& fallback,
                 bool saveAll) {
    if (value == fallback && !saveAll) return true;
    Variant v = Variant::string(value);
    return succeeded(bag->Write(name, &v));
}

}  // namespace quillon
