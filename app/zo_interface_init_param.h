#pragma once

#include "app/i_zo_query_interface.h"

#include <map>
#include <mutex>

// The bag of initialisation parameters of one component name; it holds a weak reference to the
// name's registry entry so that setters stop working once that entry is gone or replaced.
class ZoInterfaceInitParam final : public IZoInterfaceInitParam {
public:
    explicit ZoInterfaceInitParam(std::weak_ptr<void> owner = {});

    std::wstring GetString(const std::string& key, const std::wstring& def) const override;
    std::shared_ptr<void> GetShared(const std::string& key) const override;
    int GetInt(const std::string& key, int def) const override;
    void SetString(const std::string& key, const std::wstring& value) override;
    void SetShared(const std::string& key, std::shared_ptr<void> value) override;
    void SetInt(const std::string& key, int value) override;

private:
    bool OwnerAlive() const;

    mutable std::mutex mutex_;
    std::map<std::string, int> ints_;                      // guarded by mutex_
    std::map<std::string, std::shared_ptr<void>> shared_;  // guarded by mutex_
    std::map<std::string, std::wstring> strings_;          // guarded by mutex_
    std::weak_ptr<void> owner_;
};
