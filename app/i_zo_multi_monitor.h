#pragma once

#include "app/component_accessor.h"
#include "platform/win_types.h"

#include <boost/signals2.hpp>

#include <string>

// The display monitors by device name, and keeping windows on them. Monitor names compare exactly.
// User-interface thread.
class IZoMultiMonitor {
public:
    using MonitorsChangedSignal = boost::signals2::signal<void()>;

    // Fired after the list was rebuilt for a display change.
    virtual boost::signals2::connection ConnectMonitorsChanged(
        const MonitorsChangedSignal::slot_type& slot,
        boost::signals2::connect_position position) = 0;
    virtual int GetMonitorCount() = 0;
    // Null for an index out of range. Valid until the list is next rebuilt: copy it.
    virtual const wchar_t* GetMonitorName(int index) = 0;
    virtual bool IsPrimaryMonitor(int index) = 0;
    // Shifts the window into that monitor's work area; an unknown name does nothing.
    virtual void MoveWindowToMonitor(const std::wstring& name, HWND window) = 0;
    // The monitor's full rectangle; the primary screen's size for an unknown name.
    virtual void GetMonitorRect(const std::wstring& name, RECT& rect) = 0;
    // Brings a window that lies on no monitor into the first monitor's work area.
    virtual void EnsureWindowOnMonitor(HWND window) = 0;
    // Places rect (given by its size) above the anchor, to its right or else its left, inside the
    // monitor's work area.
    virtual void PlaceRectNear(HMONITOR monitor, const RECT& anchor, RECT& rect) = 0;
    virtual ~IZoMultiMonitor() = default;
};

class ZoMultiMonitorEmpty final : public IZoMultiMonitor {
public:
    boost::signals2::connection ConnectMonitorsChanged(const MonitorsChangedSignal::slot_type&,
                                                       boost::signals2::connect_position) override {
        return {};
    }
    int GetMonitorCount() override { return 0; }
    const wchar_t* GetMonitorName(int) override { return nullptr; }
    bool IsPrimaryMonitor(int) override { return false; }
    void MoveWindowToMonitor(const std::wstring&, HWND) override {}
    void GetMonitorRect(const std::wstring&, RECT&) override {}
    void EnsureWindowOnMonitor(HWND) override {}
    void PlaceRectNear(HMONITOR, const RECT&, RECT&) override {}
};

template <>
struct ComponentTraits<IZoMultiMonitor> {
    static constexpr const char* kName = "ZoMultiMonitor";
    using Empty = ZoMultiMonitorEmpty;
};
