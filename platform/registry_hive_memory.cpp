/*
 * Keeps a hive in nested sorted maps that last as long as the object. Each operation holds mutex_
 * throughout and folds the names it is given before touching the maps. CreateKey adds missing
 * ancestors and DeleteKey refuses a key with sub-keys, so a stored key's parent is stored as well.
 * Value calls do not create keys: they answer ERROR_KEY_DELETED when the key is absent.
 */
#include "platform/registry_hive.h"

#include <map>
#include <mutex>

namespace {

std::wstring ParentOf(const std::wstring& path) {
    auto slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

class MemoryHive final : public RegistryHive {
public:
    // The root needs its own entry, because the loop in CreateKey stops before the empty path.
    MemoryHive() { keys_[L""]; }

    LSTATUS CreateKey(const std::wstring& path, bool* created) override {
        std::lock_guard lock(mutex_);
        const std::wstring fold = FoldRegistryName(path);
        // Has to be asked before the loop below adds the key.
        bool isNew = keys_.find(fold) == keys_.end();
        // For "a\b\c" this visits "a\b\c", "a\b" and "a"; indexing leaves the values of a key that
        // is already there untouched.
        for (std::wstring k = fold; !k.empty(); k = ParentOf(k)) keys_[k];
        if (created) *created = isNew;
        return ERROR_SUCCESS;
    }

    LSTATUS OpenKey(const std::wstring& path) override {
        std::lock_guard lock(mutex_);
        return keys_.count(FoldRegistryName(path)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    }

    LSTATUS QueryValue(const std::wstring& path, const std::wstring& name,
                       RegistryValue& value) override {
        std::lock_guard lock(mutex_);
        auto key = keys_.find(FoldRegistryName(path));
        if (key == keys_.end()) return ERROR_KEY_DELETED;
        auto found = key->second.find(FoldRegistryName(name));
        if (found == key->second.end()) return ERROR_FILE_NOT_FOUND;
        value = found->second;
        return ERROR_SUCCESS;
    }

    LSTATUS SetValue(const std::wstring& path, const std::wstring& name,
                     const RegistryValue& value) override {
        std::lock_guard lock(mutex_);
        auto key = keys_.find(FoldRegistryName(path));
        if (key == keys_.end()) return ERROR_KEY_DELETED;
        key->second[FoldRegistryName(name)] = value;
        return ERROR_SUCCESS;
    }

    LSTATUS DeleteValue(const std::wstring& path, const std::wstring& name) override {
        std::lock_guard lock(mutex_);
        auto key = keys_.find(FoldRegistryName(path));
        if (key == keys_.end()) return ERROR_KEY_DELETED;
        return key->second.erase(FoldRegistryName(name)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    }

    LSTATUS DeleteKey(const std::wstring& path) override {
        std::lock_guard lock(mutex_);
        const std::wstring fold = FoldRegistryName(path);
        if (fold.empty()) return ERROR_ACCESS_DENIED;
        auto key = keys_.find(fold);
        if (key == keys_.end()) return ERROR_FILE_NOT_FOUND;
        const std::wstring childPrefix = fold + L"\\";
        // Sub-keys sort together from this prefix on, so one look is enough. The backslash
        // matters: beside "a", the entries "a-b" and "ab" are siblings and must not block the
        // deletion.
        auto child = keys_.lower_bound(childPrefix);
        if (child != keys_.end() && child->first.compare(0, childPrefix.size(), childPrefix) == 0)
            return ERROR_ACCESS_DENIED;
        keys_.erase(key);
        return ERROR_SUCCESS;
    }

private:
    std::mutex mutex_;
    // guarded by mutex_: folded key path -> folded value name -> value
    std::map<std::wstring, std::map<std::wstring, RegistryValue>> keys_;
};

}  // namespace

std::shared_ptr<RegistryHive> MakeMemoryHive() { return std::make_shared<MemoryHive>(); }
