/*
 * Serves the registry calls from one hive per root key. RegCreateKeyExW and RegOpenKeyExW look up
 * the given handle, join the sub-key to its path, ask the hive and file the result under a new
 * handle; the value calls look that record up and hand its path to the hive. RegistryState holds
 * the hives and handles for the whole process. Its mutex covers its tables and the opening of a
 * hive, while key and value operations run on a copy of the record after the mutex is released.
 */
#include "platform/registry.h"

#include "platform/registry_hive.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

bool IsRootKey(HKEY key) {
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE;
}

const char* HiveFileName(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) return "/local-machine.reg";
    if (root == HKEY_CLASSES_ROOT) return "/classes-root.reg";
    return "/current-user.reg";
}

struct OpenKeyRecord {
    // Shared with RegistryState, so a handle opened before SetFolder keeps working on its old
    // hive.
    std::shared_ptr<RegistryHive> hive;
    std::wstring path;
    // Set from KEY_SET_VALUE when the handle is opened; RegSetValueExW and RegDeleteValueW refuse
    // without it.
    bool writable = false;
};

class RegistryState {
public:
    static RegistryState& Get() {
        static RegistryState state;
        return state;
    }

    // Leaves keys_ and next_ alone, so open handles stay valid on the hives they hold. A hive
    // nothing else shares is destroyed here with mutex_ held, and a file hive writes its kept
    // changes at that point.
    void SetFolder(const std::string& folder) {
        std::lock_guard lock(mutex_);
        folder_ = folder;
        roots_.clear();
        unused_.clear();
    }

    // Opens the hive on first use. The lock is held across the opening, so two threads asking for
    // the same root get one hive.
    std::shared_ptr<RegistryHive> Root(HKEY root) {
        std::lock_guard lock(mutex_);
        auto& hive = roots_[root];
        if (!hive) {
            if (folder_.empty()) {
                hive = MakeMemoryHive();
            } else {
                std::string unused;
                hive = OpenFileHive(folder_ + HiveFileName(root), &unused);
                // A reason is filled in only when OpenFileHive fell back to memory, so an entry in
                // unused_ marks exactly that case.
                if (!unused.empty()) unused_[root] = std::move(unused);
            }
        }
        return hive;
    }

    std::string ReadOnlyFile(HKEY root) {
        // Root takes mutex_ itself and the mutex is not recursive, so this call has to come before
        // the lock.
        std::shared_ptr<RegistryHive> hive = Root(root);
        std::lock_guard lock(mutex_);
        // An in-memory hive answers true to KeepsChanges(), so a file that was given up for memory
        // is reported by UnusedFile and not here.
        return hive->KeepsChanges() || folder_.empty() ? std::string()
                                                       : folder_ + HiveFileName(root);
    }

    std::string UnusedFile(HKEY root, std::string* reason) {
        // Called for its effect: opening the hive is what fills unused_.
        Root(root);
        std::lock_guard lock(mutex_);
        auto found = unused_.find(root);
        if (found == unused_.end()) return {};
        if (reason) *reason = found->second;
        return folder_ + HiveFileName(root);
    }

    HKEY Add(OpenKeyRecord record) {
        std::lock_guard lock(mutex_);
        // Handles are small even numbers that never collide with the predefined roots.
        next_ += 4;
        // Numbers run 4, 8, 12 and so on, so null is not handed out and a closed handle's number
        // does not come back for a newer key.
        keys_[next_] = std::move(record);
        return reinterpret_cast<HKEY>(next_);
    }

    // Copies the record out, so the caller can use the hive without mutex_ even if another thread
    // closes the handle meanwhile. Root keys have no entry in keys_: they get an empty path and
    // are writable.
    bool Find(HKEY key, OpenKeyRecord& record) {
        if (IsRootKey(key)) {
            record = {Root(key), L"", true};
            return true;
        }
        std::lock_guard lock(mutex_);
        auto found = keys_.find(reinterpret_cast<std::uintptr_t>(key));
        if (found == keys_.end()) return false;
        record = found->second;
        return true;
    }

    bool Remove(HKEY key) {
        std::lock_guard lock(mutex_);
        return keys_.erase(reinterpret_cast<std::uintptr_t>(key)) == 1;
    }

private:
    std::mutex mutex_;
    std::string folder_;                                   // guarded by mutex_
    std::map<HKEY, std::shared_ptr<RegistryHive>> roots_;  // guarded by mutex_
    std::map<std::uintptr_t, OpenKeyRecord> keys_;         // guarded by mutex_
    std::uintptr_t next_ = 0;                              // guarded by mutex_
    // Why the root's file was not used, for the roots whose hive is in memory in its place;
    // guarded by mutex_.
    std::map<HKEY, std::string> unused_;
};

// Joins a key's path and a relative sub-key path, dropping empty components.
std::wstring JoinPath(const std::wstring& base, const wchar_t* subKey) {
    std::wstring path = base;
    if (!subKey) return path;
    std::wstring rest(subKey);
    size_t start = 0;
    // With base "a" and sub-key "\b\\c\" the empty pieces are skipped and the result is "a\b\c".
    // When no backslash is left, end becomes the size and start passes it, which ends the loop.
    while (start <= rest.size()) {
        size_t end = rest.find(L'\\', start);
        if (end == std::wstring::npos) end = rest.size();
        if (end > start) {
            if (!path.empty()) path += L'\\';
            path.append(rest, start, end - start);
        }
        start = end + 1;
    }
    return path;
}

std::wstring ValueName(const wchar_t* name) { return name ? std::wstring(name) : std::wstring(); }

}  // namespace

// Folds A to Z only, whatever the locale, so accented letters still differ by case. Hives store
// names in this form; changing it would make names already in a file unreachable.
std::wstring FoldRegistryName(const std::wstring& name) {
    std::wstring fold = name;
    for (wchar_t& c : fold)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return fold;
}

LSTATUS RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD reserved, wchar_t* className,
                        DWORD options, REGSAM access, void* security, HKEY* result,
                        DWORD* disposition) {
    if (!result || reserved != 0 || className || security || options != REG_OPTION_NON_VOLATILE)
        return ERROR_INVALID_PARAMETER;
    OpenKeyRecord record;
    if (!RegistryState::Get().Find(key, record)) return ERROR_INVALID_HANDLE;
    record.path = JoinPath(record.path, subKey);
    bool created = false;
    LSTATUS status = record.hive->CreateKey(record.path, &created);
    if (status != ERROR_SUCCESS) return status;
    // Access belongs to the new handle and is not inherited from the one it was opened through.
    record.writable = (access & KEY_SET_VALUE) != 0;
    *result = RegistryState::Get().Add(std::move(record));
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD options, REGSAM access, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    OpenKeyRecord record;
    if (!RegistryState::Get().Find(key, record)) return ERROR_INVALID_HANDLE;
    record.path = JoinPath(record.path, subKey);
    LSTATUS status = record.hive->OpenKey(record.path);
    if (status != ERROR_SUCCESS) return status;
    record.writable = (access & KEY_SET_VALUE) != 0;
    *result = RegistryState::Get().Add(std::move(record));
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type,
                         BYTE* data, DWORD* dataSize) {
    if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
    OpenKeyRecord record;
    if (!RegistryState::Get().Find(key, record)) return ERROR_INVALID_HANDLE;
    RegistryValue value;
    LSTATUS status = record.hive->QueryValue(record.path, ValueName(valueName), value);
    if (status != ERROR_SUCCESS) return status;
    // Set before the size check, so a caller told ERROR_MORE_DATA already knows the type.
    if (type) *type = value.type;
    // Here data is null too, by the check at the top: the caller only asked for the type or
    // whether the value exists.
    if (!dataSize) return ERROR_SUCCESS;
    const auto size = static_cast<DWORD>(value.data.size());
    // A 10-byte value and a 4-byte buffer give ERROR_MORE_DATA with *dataSize set to 10 and
    // nothing copied. Null data skips this and reports the size as success.
    if (data && *dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    if (data && size) std::copy(value.data.begin(), value.data.end(), data);
    *dataSize = size;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, const wchar_t* valueName, DWORD reserved, DWORD type,
                       const BYTE* data, DWORD dataSize) {
    if (reserved != 0 || (!data && dataSize != 0)) return ERROR_INVALID_PARAMETER;
    OpenKeyRecord record;
    if (!RegistryState::Get().Find(key, record)) return ERROR_INVALID_HANDLE;
    if (!record.writable) return ERROR_ACCESS_DENIED;
    RegistryValue value{type,
                        data ? std::vector<BYTE>(data, data + dataSize) : std::vector<BYTE>()};
    return record.hive->SetValue(record.path, ValueName(valueName), value);
}

LSTATUS RegDeleteValueW(HKEY key, const wchar_t* valueName) {
    OpenKeyRecord record;
    if (!RegistryState::Get().Find(key, record)) return ERROR_INVALID_HANDLE;
    if (!record.writable) return ERROR_ACCESS_DENIED;
    return record.hive->DeleteValue(record.path, ValueName(valueName));
}

LSTATUS RegDeleteKeyW(HKEY key, const wchar_t* subKey) {
    OpenKeyRecord record;
    if (!RegistryState::Get().Find(key, record)) return ERROR_INVALID_HANDLE;
    const std::wstring path = JoinPath(record.path, subKey);
    // Deleting the key itself through its own handle needs a named sub-key, as on Windows.
    if (path == record.path) return ERROR_INVALID_PARAMETER;
    // Other handles on the deleted key stay in the table; setting a value through them then gives
    // ERROR_KEY_DELETED.
    return record.hive->DeleteKey(path);
}

LSTATUS RegCloseKey(HKEY key) {
    // Root keys are not in the handle table, so closing one does nothing and can be repeated.
    if (IsRootKey(key)) return ERROR_SUCCESS;
    return RegistryState::Get().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

void SetRegistryStorageFolder(const std::string& folder) { RegistryState::Get().SetFolder(folder); }

std::string ReadOnlyRegistryFile(HKEY root) {
    return IsRootKey(root) ? RegistryState::Get().ReadOnlyFile(root) : std::string();
}

std::string UnusedRegistryFile(HKEY root, std::string* reason) {
    return IsRootKey(root) ? RegistryState::Get().UnusedFile(root, reason) : std::string();
}

// An empty folder makes Root choose memory hives, and each call starts them empty again.
void UseMemoryRegistry() { RegistryState::Get().SetFolder({}); }
