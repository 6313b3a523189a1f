#pragma once
// The registry: root keys, keys by backslash path and typed values holding the bytes Windows would
// hold (texts as UTF-16LE with their NULs, integers little-endian). Key and value names compare
// without regard to ASCII case. Each root key is one hive: a database file in the storage folder,
// shared safely by several processes (each write is one transaction; a value written by another
// process is seen at the next read), or an in-memory hive. Safe from any thread.

#include "platform/win_error.h"
#include "platform/win_types.h"

#include <cstdint>
#include <string>

using LSTATUS = LONG;
using REGSAM = DWORD;

// The classes root holds what the classes' installers register ("CLSID\\{...}" with the display
// name as default value and "InprocServer32" naming the library); it is a hive of its own.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_REGISTRY_IO_FAILED = 1016;
constexpr DWORD ERROR_KEY_DELETED = 1018;

// Creates the key and any missing keys above it, or opens it when it exists. The handle is closed
// with RegCloseKey. className and security are not supported and must be null.
LSTATUS RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD reserved, wchar_t* className,
                        DWORD options, REGSAM access, void* security, HKEY* result,
                        DWORD* disposition);
// ERROR_FILE_NOT_FOUND when the key does not exist.
LSTATUS RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD options, REGSAM access, HKEY* result);
// A null or empty name is the key's default value. With data null the size is reported; with a
// buffer too small ERROR_MORE_DATA and the needed size.
LSTATUS RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type,
                         BYTE* data, DWORD* dataSize);
// The handle must have been opened with KEY_SET_VALUE (ERROR_ACCESS_DENIED otherwise).
LSTATUS RegSetValueExW(HKEY key, const wchar_t* valueName, DWORD reserved, DWORD type,
                       const BYTE* data, DWORD dataSize);
LSTATUS RegDeleteValueW(HKEY key, const wchar_t* valueName);
// Refused (ERROR_ACCESS_DENIED) while the key has sub-keys.
LSTATUS RegDeleteKeyW(HKEY key, const wchar_t* subKey);
LSTATUS RegCloseKey(HKEY key);

// Where the hive files live (one per root key, created on first use); the program sets it once at
// start, before the first registry call. Until then, and after UseMemoryRegistry, every root key is
// an empty in-memory hive for the run. Open handles keep the hive they were opened on.
void SetRegistryStorageFolder(const std::string& folder);
// The hive file of the root key when it can only be read, so that changes last for this run only;
// empty otherwise. Opens the root's hive when it is not open yet.
std::string ReadOnlyRegistryFile(HKEY root);
// The hive file of the root key when it could not be used at all (another program's database, a
// file that cannot be opened...), so that the root's settings live in memory for this run; *reason
// (when given) then tells why. Empty otherwise. Opens the root's hive when it is not open yet.
std::string UnusedRegistryFile(HKEY root, std::string* reason);
void UseMemoryRegistry();
