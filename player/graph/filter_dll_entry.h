#pragma once
// Creates filters of a class either as registered objects or straight from a given filter library,
// choosing by which of the two exists and which is newer. The decision and the loaded library are
// kept for the process's life, one record per class. Main thread only.

#include <memory>
#include <string>

#include "platform/graph/graph_interfaces.h"

enum FilterCreateMode : int {
    kFilterFromLibrary = 0,
    kFilterRegistered = 1,
    kFilterLibraryThenRegistered = 2,
    kFilterRegisteredThenLibrary = 3,
    kFilterRefused = 4,
};

struct FilterDllEntry {
    CLSID clsid{};
    std::shared_ptr<void> module;  // the loaded library, freed with the record
    std::wstring libraryPath;
    FilterCreateMode mode = kFilterRefused;
    int libraryVersion[4] = {0, 0, 0, 0};
    int registeredVersion[4] = {0, 0, 0, 0};

    // Reads the registered library of the class and both files' product versions, and sets mode.
    void DetectMode();
    HRESULT CreateFilter(IBaseFilter** out);

private:
    HRESULT CreateFromLibrary(IBaseFilter** out);
};

// Finds or makes the class's record (the first request's path stays) and creates one filter.
HRESULT CreateFilterFromDll(const std::wstring& libraryPath, REFCLSID clsid, IBaseFilter** out);

// Loads the library into module (released with FreeLibrary). The library's own folder is found by
// the library itself (its run path), so the process's current folder is never changed. *error is
// 0 on success; the library loader's reason goes to stderr otherwise.
bool LoadLibraryInFolder(std::shared_ptr<void>& module, const std::wstring& libraryPath,
                         DWORD* error);

// The registered library of a class: the classes root's InprocServer32, else the library the
// class table serves the class from. Empty when neither names one.
std::wstring RegisteredLibraryPath(REFCLSID clsid);
