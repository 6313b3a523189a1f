#pragma once

#include "app/i_zo_multi_monitor.h"
#include "app/i_zo_query_interface.h"

#include <memory>

// The display monitors by device name. With the initialisation parameter "UseMessageWnd" (default
// 1) a hidden top-level window hears display changes, rebuilds the list and fires the signal.
// Created and used on the user-interface thread.
class ZoMultiMonitor final : public IZoMultiMonitor {
public:
    explicit ZoMultiMonitor(IZoQueryInterface* registry);
    ~ZoMultiMonitor() override;
    ZoMultiMonitor(const ZoMultiMonitor&) = delete;
    ZoMultiMonitor& operator=(const ZoMultiMonitor&) = delete;

    boost::signals2::connection ConnectMonitorsChanged(
        const MonitorsChangedSignal::slot_type& slot,
        boost::signals2::connect_position position) override;
    int GetMonitorCount() override;
    const wchar_t* GetMonitorName(int index) override;
    bool IsPrimaryMonitor(int index) override;
    void MoveWindowToMonitor(const std::wstring& name, HWND window) override;
    void GetMonitorRect(const std::wstring& name, RECT& rect) override;
    void EnsureWindowOnMonitor(HWND window) override;
    void PlaceRectNear(HMONITOR monitor, const RECT& anchor, RECT& rect) override;

private:
    struct Impl;
    MonitorsChangedSignal monitorsChanged_;
    std::unique_ptr<Impl> impl_;
};
