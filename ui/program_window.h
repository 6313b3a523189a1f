#pragma once
// The behaviour of the program's top-level windows: the main dialog kept on top (never, always or
// while the preview plays), registered windows and the main dialog snapping to the desktop's
// edges, the stored transparency, and the computer (and for video the display) kept awake while
// the preview plays. It listens to the thread's keyboard hook (through the hook multiplexer) for
// its life and lets every key pass. The dispatch window makes it at its start. Main thread only.

#include "app/i_zo_program_window.h"
#include "app/i_zo_query_interface.h"

#include <memory>

class ProgramWindow final : public IZoProgramWindow {
public:
    explicit ProgramWindow(IZoQueryInterface* registry);
    ~ProgramWindow() override;

    void AddWindow(HWND window) override;
    void RemoveWindow(HWND window) override;
    bool GetSnapToDesktop() override;
    bool QueryReservedFlag() override { return false; }
    void SetSnapToDesktop(bool on) override;
    int QueryReservedValue() override { return 0; }
    OnTopType GetOnTopType() override;
    // A type other than never, always and while playing is refused.
    void SetOnTopType(OnTopType type) override;
    boost::signals2::connection ConnectOnTopTypeChanged(
        const OnTopSignal::slot_type& slot, boost::signals2::connect_position position) override;
    bool GetTransparency(int& level) override;
    bool GetDefaultTransparency(int& level) override;
    void SetTransparency(bool enabled, int level) override;

private:
    class impl;
    OnTopSignal onTopChanged_;
    std::unique_ptr<impl> impl_;
};
