#pragma once
// One root key's store behind the registry calls. Key paths are backslash-separated components
// without empty ones ("" is the root); names compare by FoldRegistryName. Safe from any thread.

#include "platform/registry.h"

#include <memory>
#include <string>
#include <vector>

struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

class RegistryHive {
public:
    virtual ~RegistryHive() = default;
    // Creates the key with every missing key above it; *created tells whether it was new.
    virtual LSTATUS CreateKey(const std::wstring& path, bool* created) = 0;
    // ERROR_SUCCESS or ERROR_FILE_NOT_FOUND.
    virtual LSTATUS OpenKey(const std::wstring& path) = 0;
    virtual LSTATUS QueryValue(const std::wstring& path, const std::wstring& name,
                               RegistryValue& value) = 0;
    // ERROR_KEY_DELETED when the key is gone.
    virtual LSTATUS SetValue(const std::wstring& path, const std::wstring& name,
                             const RegistryValue& value) = 0;
    virtual LSTATUS DeleteValue(const std::wstring& path, const std::wstring& name) = 0;
    // Removes the key and its values; refused while it has sub-keys. The root cannot be deleted.
    virtual LSTATUS DeleteKey(const std::wstring& path) = 0;
    // False when changes stay in memory for the run only (the file can only be read).
    virtual bool KeepsChanges() const { return true; }
};

// The form under which names are compared and stored.
std::wstring FoldRegistryName(const std::wstring& name);

std::shared_ptr<RegistryHive> MakeMemoryHive();
// Opens or creates the hive file. A damaged file (not a database, or the store's own that fails its
// integrity check) is renamed aside ("<file>.corrupt-<time>") with a message on stderr and a fresh
// hive is started. A file that can only be read, or lies in a folder that cannot be written, is
// read, and changes stay in memory (KeepsChanges() is false). Any other failure (the file cannot
// be opened, the database is busy or of another layout) leaves the file as it is: the result is
// then an in-memory hive for the run, also with a message, and *unused (when given) tells why.
// Another layout (objects besides the store's tables and index, or those with other columns) is
// found by reading only, before the file is opened for writing, so such a file and the files
// beside it (a journal, a write-ahead log and its index) keep their bytes and no file is added; a
// new or empty file, or one of the store's own made in part, gets what it lacks. A file that is a
// link is judged and opened as the file it leads to, with the files beside that one.
// A write that finds another process holding the file's lock waits briefly, then is kept (reads
// see it) and written by a retry once the lock is free, or when the hive is destroyed. Never null.
std::shared_ptr<RegistryHive> OpenFileHive(const std::string& file, std::string* unused = nullptr);
