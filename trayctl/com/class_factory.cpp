/*
 * Makes class factories and, through them, the objects of served classes. A new object's first
 * reference is held only while QueryInterface fetches the interface asked for, then dropped.
 */
#include "trayctl/com/class_factory.h"

namespace quillon {

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const GUID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!info_.create) return CLASS_E_CLASSNOTAVAILABLE;
    IUnknown* created = nullptr;
    try {
        created = info_.create();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    if (!created) return E_OUTOFMEMORY;
    HRESULT hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
}

HRESULT ClassFactory::LockServer(bool lock) {
    // The count is shared by the whole library, so a lock taken through one factory keeps every
    // class loaded.
    module::lock(lock);
    return S_OK;
}

HRESULT getClassObject(const GUID& clsid, const GUID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    const ClassInfo* info = findClass(clsid);
    if (!info) return CLASS_E_CLASSNOTAVAILABLE;
    return classObjectOf(*info, iid, object);
}

HRESULT classObjectOf(const ClassInfo& info, const GUID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    ClassFactory* factory = nullptr;
    try {
        factory = new ClassFactory(info);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    HRESULT hr = factory->QueryInterface(iid, object);
    // The factory starts with one reference and a successful query adds the caller's; this release
    // leaves that one, or deletes the factory if iid was refused.
    factory->Release();
    return hr;
}

}  // namespace quillon
