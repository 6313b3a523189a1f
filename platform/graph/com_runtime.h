#pragma once
// The process's object runtime: task memory, GUID text, a class table behind CoCreateInstance and
// class objects taken from loaded libraries. All functions may be called from any thread.

#include <string>

#include "platform/graph/com_base.h"

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_ALL = 0x17;

// Creates an object of a class; outer is the aggregating object or null. Fails with E_NOINTERFACE
// when the object lacks iid, CLASS_E_NOAGGREGATION when it cannot be aggregated.
using ClassCreator = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);

// Counted; the first call fills the class table with the built-in classes. Always S_OK.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

// Task memory: what interfaces hand to callers to free. CoTaskMemFree(nullptr) does nothing.
void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* p);
// A copy of text with its terminator in task memory (the caller frees it); null when out of memory.
LPWSTR TaskMemString(const std::wstring& text);

// Writes "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with a terminator; returns the characters written
// including the terminator, 0 when max is too small.
int StringFromGUID2(REFGUID guid, LPWSTR out, int max);
// The same text in task memory (*out, the caller frees it); E_POINTER for a null out.
HRESULT StringFromCLSID(REFCLSID clsid, LPWSTR* out);
// Parses the text StringFromGUID2 makes; false when it is not one.
bool GuidFromString(const std::wstring& text, GUID* out);

// Adds or replaces a class of the table.
void CoRegisterClass(REFCLSID clsid, ClassCreator creator);
// A class served by a filter library: CoCreateInstance loads the library (once) and asks its
// class object for the instance. Replaces a class of the same id.
void CoRegisterLibraryClass(REFCLSID clsid, const std::wstring& path);
void CoRevokeClass(REFCLSID clsid);
// The library a class is served from; empty for a class of the program's own or an unknown one.
std::wstring CoGetClassLibraryPath(REFCLSID clsid);
// REGDB_E_CLASSNOTREG when the class is not in the table; otherwise what the creator (or the
// library's class object) returns.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);

// Loads a library (it stays loaded for the process's life) and asks its exported
// DllGetClassObject for clsid's class object. CO_E_DLLNOTFOUND when it cannot be loaded,
// CO_E_ERRORINDLL when it has no such export.
HRESULT CoGetLibraryClassObject(const std::wstring& path, REFCLSID clsid, REFIID iid, void** out);

// The signature a filter library exports under the name DllGetClassObject.
using DllGetClassObjectFn = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);
