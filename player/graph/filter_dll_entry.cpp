/*
 * Creates DirectShow filters from a given library file or from the system's registered class,
 * trying the newer of the two first. CreateFilterFromDll keeps one FilterDllEntry per CLSID; when
 * an entry is made, DetectMode compares both libraries and fixes the order in which CreateFilter
 * tries them. A library loaded by CreateFromLibrary stays in the entry for later calls.
 */
#include "player/graph/filter_dll_entry.h"

#include <vector>

#include "app/text_convert.h"
#include "app/zo_registry.h"
#include "platform/dynamic_library.h"
#include "platform/file_attributes.h"
#include "platform/file_product_version.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/filter_log_route.h"
#include "platform/graph/graph_utils.h"
#include "platform/graph_runtime/graph_runtime_utils.h"
#include "platform/program_log.h"
#include "platform/registry.h"

namespace {

constexpr DWORD kErrorModNotFound = 126;

// The process-wide records, appended to and never shrunk; freed with the process.
std::vector<std::unique_ptr<FilterDllEntry>>& Cache() {
    static std::vector<std::unique_ptr<FilterDllEntry>> cache;
    return cache;
}

bool IsUsableLibrary(const std::wstring& path, int (&version)[4]) {
    if (path.empty()) return false;
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // A library whose version cannot be read counts as unusable, since DetectMode has to compare
    // versions.
    return GetFileProductVersion(path, &version[0], &version[1], &version[2], &version[3]);
}

bool IsNewer(const int (&a)[4], const int (&b)[4]) {
    for (int i = 0; i < 4; ++i) {
        if (a[i] != b[i]) return a[i] > b[i];
    }
    return false;
}

}  // namespace

std::wstring RegisteredLibraryPath(REFCLSID clsid) {
    std::wstring path;
    MakeRegistry(L"CLSID\\" + GuidToString(clsid) + L"\\InprocServer32", HKEY_CLASSES_ROOT)
        ->ReadString(L"", path);
    if (path.empty()) path = CoGetClassLibraryPath(clsid);
    return path;
}

void FilterDllEntry::DetectMode() {
    const bool own = IsUsableLibrary(libraryPath, libraryVersion);
    const bool registered = IsUsableLibrary(RegisteredLibraryPath(clsid), registeredVersion);
    if (!own && !registered) {
        mode = kFilterRefused;
    } else if (!registered) {
        mode = kFilterFromLibrary;
    } else if (!own) {
        mode = kFilterRegistered;
    } else {
        // Equal versions are not newer, so the registered library is then tried first. In both
        // mixed modes the other one serves only when the first fails.
        mode = IsNewer(libraryVersion, registeredVersion) ? kFilterLibraryThenRegistered
                                                          : kFilterRegisteredThenLibrary;
    }
}

HRESULT FilterDllEntry::CreateFilter(IBaseFilter** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (mode == kFilterRefused) return E_NOINTERFACE;
    // Only kFilterRegisteredThenLibrary falls through from here, and only after a failure;
    // kFilterRegistered returns its failure as it is.
    if (mode == kFilterRegistered || mode == kFilterRegisteredThenLibrary) {
        HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IBaseFilter,
                                      reinterpret_cast<void**>(out));
        if (mode == kFilterRegistered || SUCCEEDED(hr)) return hr;
    }
    HRESULT hr = CreateFromLibrary(out);
    if (FAILED(hr) && mode == kFilterLibraryThenRegistered)
        return CreateRegisteredFilter(clsid, out);
    return hr;
}

HRESULT FilterDllEntry::CreateFromLibrary(IBaseFilter** out) {
    // Loaded on first use and kept, because filters run code from the module and must not outlive
    // it.
    if (!module) {
        DWORD error = 0;
        if (!LoadLibraryInFolder(module, libraryPath, &error)) return HRESULT_FROM_WIN32(error);
    }
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(
        GetProcAddress(static_cast<HMODULE>(module.get()), "DllGetClassObject"));
    if (!getClassObject) {
        // The library is of no use without this export, so it is let go; a later call would load
        // it and look again.
        module.reset();
        return E_NOTIMPL;
    }
    IClassFactory* factory = nullptr;
    HRESULT hr = getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    if (!factory) return E_POINTER;
    hr = factory->CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(out));
    factory->Release();
    return hr;
}

HRESULT CreateFilterFromDll(const std::wstring& libraryPath, REFCLSID clsid, IBaseFilter** out) {
    auto& cache = Cache();
    FilterDllEntry* entry = nullptr;
    for (const auto& candidate : cache) {
        // The CLSID alone is the key: the library path and mode of the first call hold for later
        // calls, even if the files change meanwhile.
        if (candidate->clsid == clsid) {
            entry = candidate.get();
            break;
        }
    }
    if (!entry) {
        auto made = std::make_unique<FilterDllEntry>();
        made->clsid = clsid;
        made->libraryPath = libraryPath;
        made->DetectMode();
        entry = made.get();
        // The entry sits on the heap, so its address stays valid when the vector grows.
        cache.push_back(std::move(made));
    }
    return entry->CreateFilter(out);
}

bool LoadLibraryInFolder(std::shared_ptr<void>& module, const std::wstring& libraryPath,
                         DWORD* error) {
    HMODULE handle = LoadLibraryW(libraryPath.c_str());
    if (!handle) {
        WriteProgramLog(log_component::kGraph, L"Cannot load the filter library " + libraryPath +
                                                   L": " + Utf8ToWide(GetLastLibraryError()));
        module.reset();
        // Callers get this one code for every load failure; the actual reason goes only to the
        // log.
        if (error) *error = kErrorModNotFound;
        return false;
    }
    HandLogRouteTo(handle);
    module = std::shared_ptr<void>(handle, [](void* h) { FreeLibrary(static_cast<HMODULE>(h)); });
    if (error) *error = 0;
    return true;
}
