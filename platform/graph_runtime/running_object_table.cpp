/*
 * Keeps one map for the whole process, from cookie to a named object, with a single mutex around
 * every access. Registering stores a reference under the next cookie, lookup scans the names and
 * hands out a further reference, and revoking drops the stored one.
 */
#include "platform/graph_runtime/running_object_table.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/graph/com_ptr.h"

namespace {

struct Registration {
    std::wstring name;
    ComPtr<IUnknown> object;
};

struct Table {
    std::mutex mutex;
    std::map<DWORD, Registration> entries;  // guarded by mutex
    // Starts at 1 because callers read cookie 0 as "not registered".
    DWORD nextCookie = 1;                   // guarded by mutex
};

Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

HRESULT RotRegister(LPCWSTR itemName, IUnknown* object, DWORD* cookie) {
    if (!itemName || !object || !cookie) {
        return E_POINTER;
    }
    std::lock_guard lock(TheTable().mutex);
    *cookie = TheTable().nextCookie++;
    TheTable().entries[*cookie] = {itemName, ComPtr<IUnknown>(object)};
    return S_OK;
}

HRESULT RotRevoke(DWORD cookie) {
    // Declared before the lock so that it is destroyed after the unlock: the last release may run
    // the object's destructor, which could call back into this table and would deadlock on the
    // mutex.
    ComPtr<IUnknown> released;
    std::lock_guard lock(TheTable().mutex);
    auto it = TheTable().entries.find(cookie);
    if (it == TheTable().entries.end()) {
        return E_INVALIDARG;
    }
    released = std::move(it->second.object);
    TheTable().entries.erase(it);
    return S_OK;
}

HRESULT RotGetObject(LPCWSTR itemName, IUnknown** object) {
    if (!itemName || !object) {
        return E_POINTER;
    }
    *object = nullptr;
    std::lock_guard lock(TheTable().mutex);
    // Goes in cookie order, so of several entries with the same name the lowest cookie wins.
    for (const auto& [cookie, entry] : TheTable().entries) {
        if (entry.name == itemName) {
            *object = ComPtr<IUnknown>(entry.object).Detach();
            return S_OK;
        }
    }
    return E_FAIL;
}
