// A filter library for the loader test: exports DllGetClassObject for one class.
#include <atomic>

#include "platform/graph/com_base.h"

namespace {

constexpr GUID kLibraryClass{
    0x5A1E0010, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x70}};

// Starts with no references, so its creator must call AddRef before a Release may happen. Release
// keeps the new count in a local, since the member is gone after the delete.
class Object final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IUnknown) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++ref_; }
    ULONG Release() override {
        ULONG count = --ref_;
        if (count == 0) {
            delete this;
        }
        return count;
    }

private:
    std::atomic<ULONG> ref_{0};
};

// The one instance is static, so its counts are constants, nothing deletes it, and QueryInterface
// has no reference to add.
class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IUnknown && iid != IID_IClassFactory) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (outer) {
            return CLASS_E_NOAGGREGATION;
        }
        auto* object = new Object;
        // Holds the object during QueryInterface. For IUnknown the count goes 0, 1, 2, 1 and the
        // caller owns the rest; for another interface it goes 0, 1, 0, and the object is deleted
        // before the error is returned.
        object->AddRef();
        HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

Factory theFactory;

}  // namespace

// C linkage and default visibility let a loader find this by its plain name at run time.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid,
                                                                            REFIID iid,
                                                                            void** out) {
    if (clsid != kLibraryClass) {
        *out = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return theFactory.QueryInterface(iid, out);
}
