/*
 * Builds class objects from a caller's table: GetClassObject finds the entry whose clsid matches
 * and wraps a copy of it in a reference-counted factory, whose CreateInstance forwards to the
 * entry's create function. The first matching entry wins.
 */
#include "platform/graph/c_class_factory.h"

#include <atomic>

namespace {

class CClassFactory final : public IClassFactory {
public:
    explicit CClassFactory(const FactoryTemplate& entry) : entry_(entry) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) {
            return E_POINTER;
        }
        if (iid != IID_IUnknown && iid != IID_IClassFactory) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++ref_; }
    ULONG Release() override {
        // The count is kept in a local because ref_ is gone once the object has deleted itself.
        ULONG count = --ref_;
        if (count == 0) {
            delete this;
        }
        return count;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) {
            return E_POINTER;
        }
        *out = nullptr;
        return entry_.create(outer, iid, out);
    }
    // The library stays loaded for the process's life.
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ~CClassFactory() = default;
    FactoryTemplate entry_;
    std::atomic<ULONG> ref_{0};
};

}  // namespace

HRESULT GetClassObject(std::span<const FactoryTemplate> classes, REFCLSID clsid, REFIID iid,
                       void** out) {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    for (const FactoryTemplate& entry : classes) {
        if (*entry.clsid == clsid) {
            // A new factory has a count of 0, so this function takes its own reference around
            // QueryInterface. On success the count runs 1, 2, 1 and the caller owns the last one;
            // on E_NOINTERFACE it runs 1, 0 and Release deletes the factory.
            auto* factory = new CClassFactory(entry);
            factory->AddRef();
            HRESULT hr = factory->QueryInterface(iid, out);
            factory->Release();
            return hr;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}
