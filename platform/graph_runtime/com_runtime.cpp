/*
 * Keeps a process-wide table from class id to what makes its objects: a creator function or the
 * path of a library. CoCreateInstance looks the class up, then calls the creator or asks the
 * library for a class factory. One mutex guards the table and is held only for lookups and edits.
 * The first CoInitialize adds the built-in classes; before it, only classes registered explicitly
 * are found.
 */
#include "platform/graph/com_runtime.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/graph_runtime/graph_class_registration.h"

namespace {

struct ClassTable {
    std::mutex mutex;
    std::map<CLSID, ClassCreator, GuidLess> creators;   // guarded by mutex
    std::map<CLSID, std::wstring, GuidLess> libraries;  // guarded by mutex
    int initCount = 0;                                  // guarded by mutex
    bool builtInsAdded = false;                         // guarded by mutex
};

// Built on first use, so a class can be registered even during static initialisation.
ClassTable& Table() {
    static ClassTable table;
    return table;
}

}  // namespace

HRESULT CoInitialize(void*) {
    bool addBuiltIns = false;
    {
        std::lock_guard lock(Table().mutex);
        ++Table().initCount;
        addBuiltIns = !std::exchange(Table().builtInsAdded, true);
    }
    // Runs after the lock is released, because registering takes the same non-recursive mutex and
    // would deadlock.
    if (addBuiltIns) {
        RegisterBuiltInGraphClasses();
    }
    return S_OK;
}

// Classes stay registered when the count reaches zero, and surplus calls leave it at zero.
void CoUninitialize() {
    std::lock_guard lock(Table().mutex);
    if (Table().initCount > 0) {
        --Table().initCount;
    }
}

void CoRegisterClass(REFCLSID clsid, ClassCreator creator) {
    std::lock_guard lock(Table().mutex);
    // A class id sits in at most one of the two maps, so the last registration wins.
    Table().libraries.erase(clsid);
    Table().creators[clsid] = creator;
}

void CoRegisterLibraryClass(REFCLSID clsid, const std::wstring& path) {
    std::lock_guard lock(Table().mutex);
    Table().creators.erase(clsid);
    Table().libraries[clsid] = path;
}

void CoRevokeClass(REFCLSID clsid) {
    std::lock_guard lock(Table().mutex);
    Table().creators.erase(clsid);
    Table().libraries.erase(clsid);
}

std::wstring CoGetClassLibraryPath(REFCLSID clsid) {
    std::lock_guard lock(Table().mutex);
    auto it = Table().libraries.find(clsid);
    return it == Table().libraries.end() ? std::wstring() : it->second;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** out) {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    ClassCreator creator = nullptr;
    std::wstring library;
    {
        // The entry is copied out under the lock, so that a creator may itself create or register
        // classes.
        std::lock_guard lock(Table().mutex);
        if (auto it = Table().creators.find(clsid); it != Table().creators.end()) {
            creator = it->second;
        } else if (auto lib = Table().libraries.find(clsid); lib != Table().libraries.end()) {
            library = lib->second;
        } else {
            return REGDB_E_CLASSNOTREG;
        }
    }
    if (creator) {
        return creator(outer, iid, out);
    }
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetLibraryClassObject(library, clsid, IID_IClassFactory,
                                         reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) {
        return hr;
    }
    hr = factory->CreateInstance(outer, iid, out);
    factory->Release();
    return hr;
}
