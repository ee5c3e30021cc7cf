#pragma once
// Reading and writing persisted properties through a host's property bag, the way a control
// reads them with defaults: a missing name gives the default, a value of the wrong type is an
// error returned to the container; a value equal to its default is not written.

#include <cstdint>
#include <string>

#include "trayctl/com/dispatch_args.h"
#include "trayctl/com/object.h"

namespace quillon {

// Throws DispError or ComError; Load turns them into its result.
std::int32_t readInt32(IPropertyBag* bag, const char* name, std::int32_t fallback);
bool readBool(IPropertyBag* bag, const char* name, bool fallback);
std::string readString(IPropertyBag* bag, const char* name, const std::string& fallback);

// False when the bag refused the write.
bool writeInt32(IPropertyBag* bag, const char* name, std::int32_t value, std::int32_t fallback, bool saveAll);
bool writeBool(IPropertyBag* bag, const char* name, bool value, bool fallback, bool saveAll);
bool writeString(IPropertyBag* bag, const char* name, const std::string& value, const std::string& fallback,
                 bool saveAll);

// Runs a Load's reads: a bad value becomes the error 13 (type mismatch) in excep.
template <class Body>
HRESULT guardedLoad(IPropertyBag* bag, ExcepInfo* excep, Body&& body) {
    if (!bag) return E_POINTER;
    try {
        body();
        return S_OK;
    } catch (const DispError& e) {
        const int number = e.hr == DISP_E_OVERFLOW ? 6 : 13;
        if (excep) *excep = ExcepInfo{runtimeError(number), kLibraryName, runtimeErrorText(number)};
        return runtimeError(number);
    } catch (const ComError& e) {
        if (excep) *excep = ExcepInfo{e.number, e.source, e.description};
        return e.number;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace quillon
