/*
 * Stores named integers, strings and shared objects in three separate maps, so one key can hold a
 * value of each kind. One mutex serialises access to the maps. Setters first check the owner and
 * silently do nothing without it; getters skip that check, so stored values stay readable after
 * the owner has gone.
 */
#include "app/zo_interface_init_param.h"

ZoInterfaceInitParam::ZoInterfaceInitParam(std::weak_ptr<void> owner) : owner_(std::move(owner)) {}

// A default-constructed weak pointer also counts as gone, so a bag made without an owner stays
// empty.
bool ZoInterfaceInitParam::OwnerAlive() const { return owner_.lock() != nullptr; }

std::wstring ZoInterfaceInitParam::GetString(const std::string& key,
                                             const std::wstring& def) const {
    std::lock_guard lock(mutex_);
    auto it = strings_.find(key);
    return it == strings_.end() ? def : it->second;
}

std::shared_ptr<void> ZoInterfaceInitParam::GetShared(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = shared_.find(key);
    return it == shared_.end() ? nullptr : it->second;
}

int ZoInterfaceInitParam::GetInt(const std::string& key, int def) const {
    std::lock_guard lock(mutex_);
    auto it = ints_.find(key);
    return it == ints_.end() ? def : it->second;
}

void ZoInterfaceInitParam::SetString(const std::string& key, const std::wstring& value) {
    if (!OwnerAlive()) return;
    std::lock_guard lock(mutex_);
    strings_[key] = value;
}

void ZoInterfaceInitParam::SetShared(const std::string& key, std::shared_ptr<void> value) {
    if (!OwnerAlive()) return;
    std::lock_guard lock(mutex_);
    shared_[key] = std::move(value);
}

void ZoInterfaceInitParam::SetInt(const std::string& key, int value) {
    if (!OwnerAlive()) return;
    std::lock_guard lock(mutex_);
    ints_[key] = value;
}
