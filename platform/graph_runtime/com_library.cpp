#include "platform/graph/com_runtime.h"

#include "platform/dynamic_library.h"
#include "platform/graph/filter_log_route.h"

HRESULT CoGetLibraryClassObject(const std::wstring& path, REFCLSID clsid, REFIID iid, void** out) {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    // Never closed: objects of the library may outlive any owner we could tie the handle to.
    HMODULE library = LoadLibraryW(path.c_str());
    if (!library) {
        return CO_E_DLLNOTFOUND;
    }
    HandLogRouteTo(library);
    auto entry = reinterpret_cast<DllGetClassObjectFn>(
        GetProcAddress(library, "DllGetClassObject"));
    if (!entry) {
        return CO_E_ERRORINDLL;
    }
    return entry(clsid, iid, out);
}
