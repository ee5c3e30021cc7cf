#pragma once

#include "trayctl/com/object.h"
#include "trayctl/com/registration.h"

namespace quillon {

// The factory of one served class.
class ClassFactory final : public ComObject<ClassFactory, IClassFactory> {
public:
    explicit ClassFactory(const ClassInfo& info) : info_(info) {}
    void* findInterface(const GUID& iid) {
        return iid == IID_IClassFactory ? static_cast<IClassFactory*>(this) : nullptr;
    }
    HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) override;
    HRESULT LockServer(bool lock) override;

private:
    const ClassInfo& info_;
};

// DllGetClassObject's work: the factory of clsid answering iid.
HRESULT getClassObject(const GUID& clsid, const GUID& iid, void** object);
// The factory of one class, registered or not.
HRESULT classObjectOf(const ClassInfo& info, const GUID& iid, void** object);

}  // namespace quillon
