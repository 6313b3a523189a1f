// Class objects from filter libraries: the one place the graph framework loads code.
#include "platform/graph/com_runtime.h"

#include <dlfcn.h>

HRESULT CoGetLibraryClassObject(const std::string& path, REFCLSID clsid, REFIID iid, void** out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    // Never closed: objects of the library may outlive any owner we could tie the handle to.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        return CO_E_DLLNOTFOUND;
    }
    auto entry = reinterpret_cast<DllGetClassObjectFn>(dlsym(library, "DllGetClassObject"));
    if (!entry) {
        return CO_E_ERRORINDLL;
    }
    return entry(clsid, iid, out);
}
