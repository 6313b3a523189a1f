#pragma once

#include "app/component_accessor.h"
#include "platform/win_types.h"

// Starts the maker's updater program for this product. Main thread.
class IZoCheckForUpdate {
public:
    // On the user's command: always starts the updater, shown normally.
    virtual void CheckNow() = 0;
    // False when the automatic check is off; otherwise the updater is started silently, at most
    // once an hour, and the answer means nothing.
    virtual bool CheckAtStartup(HWND owner) = 0;
    virtual void SetAutoCheck(bool enabled) = 0;
    virtual bool GetAutoCheck() = 0;
    virtual ~IZoCheckForUpdate() = default;
};

class ZoCheckForUpdateEmpty final : public IZoCheckForUpdate {
public:
    void CheckNow() override {}
    bool CheckAtStartup(HWND) override { return false; }
    void SetAutoCheck(bool) override {}
    bool GetAutoCheck() override { return false; }
};

template <>
struct ComponentTraits<IZoCheckForUpdate> {
    static constexpr const char* kName = "ZoCheckForUpdate";
    using Empty = ZoCheckForUpdateEmpty;
};
