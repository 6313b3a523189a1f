#pragma once

#include "app/component_accessor.h"
#include "platform/win_types.h"

#include <boost/signals2.hpp>

// 0 never on top, 1 always, 2 while playing.
using OnTopType = int;

// Behaviour of the main window and the windows registered with it: on top, snapping to the desktop
// edges, transparency. Main thread only.
class IZoProgramWindow {
public:
    using OnTopSignal = boost::signals2::signal<void(const OnTopType&)>;

    virtual void AddWindow(HWND window) = 0;
    virtual void RemoveWindow(HWND window) = 0;
    virtual bool GetSnapToDesktop() = 0;
    virtual bool QueryReservedFlag() = 0;
    virtual void SetSnapToDesktop(bool on) = 0;
    virtual int QueryReservedValue() = 0;
    virtual OnTopType GetOnTopType() = 0;
    virtual void SetOnTopType(OnTopType type) = 0;
    virtual boost::signals2::connection ConnectOnTopTypeChanged(
        const OnTopSignal::slot_type& slot, boost::signals2::connect_position position) = 0;
    // The level out-argument is always set; the result says whether transparency is on.
    virtual bool GetTransparency(int& level) = 0;
    virtual bool GetDefaultTransparency(int& level) = 0;
    virtual void SetTransparency(bool enabled, int level) = 0;
    virtual ~IZoProgramWindow() = default;
};

class ZoProgramWindowEmpty final : public IZoProgramWindow {
public:
    void AddWindow(HWND) override {}
    void RemoveWindow(HWND) override {}
    bool GetSnapToDesktop() override { return false; }
    bool QueryReservedFlag() override { return false; }
    void SetSnapToDesktop(bool) override {}
    int QueryReservedValue() override { return 0; }
    OnTopType GetOnTopType() override { return 0; }
    void SetOnTopType(OnTopType) override {}
    boost::signals2::connection ConnectOnTopTypeChanged(
        const OnTopSignal::slot_type&, boost::signals2::connect_position) override {
        return {};
    }
    bool GetTransparency(int& level) override {
        level = 75;
        return false;
    }
    bool GetDefaultTransparency(int& level) override {
        level = 75;
        return false;
    }
    void SetTransparency(bool, int) override {}
};

template <>
struct ComponentTraits<IZoProgramWindow> {
    static constexpr const char* kName = "ZoProgramWindow";
    using Empty = ZoProgramWindowEmpty;
};
