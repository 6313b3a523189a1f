#pragma once

#include "app/i_zo_check_for_update.h"
#include "app/i_zo_query_interface.h"

#include <memory>

// Starts the updater beside the companion player ("update_manager.exe" in its folder) for this
// product: shown on the user's command, silently and at most once an hour at start. The program
// does not wait for it, and a failed start is not reported. Main thread.
//
// Settings: "CheckForUpdate\AutoCheck" (integer, default the initialisation parameter
// "EnabledByDefault", itself 0 by default) and "CheckForUpdate\LastCheck" (8 bytes: the time of the
// last automatic start, signed seconds since 1970 UTC, little-endian).
class ZoCheckForUpdate final : public IZoCheckForUpdate {
public:
    explicit ZoCheckForUpdate(IZoQueryInterface* registry);
    ~ZoCheckForUpdate() override;
    ZoCheckForUpdate(const ZoCheckForUpdate&) = delete;
    ZoCheckForUpdate& operator=(const ZoCheckForUpdate&) = delete;

    void CheckNow() override;
    bool CheckAtStartup(HWND owner) override;
    void SetAutoCheck(bool enabled) override;
    bool GetAutoCheck() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
