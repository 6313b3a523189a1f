#pragma once

#include "app/component_accessor.h"
#include "platform/win_types.h"

#include <boost/signals2.hpp>

#include <string>
#include <vector>

// Process-wide facts (main window and dialog, user-interface thread, restart request, exit code)
// and the optional single-instance mode. User-interface thread unless said otherwise.
class IZoBaseProgramStuff {
public:
    using MainDialogChangedSignal = boost::signals2::signal<void()>;
    using CommandLineSignal =
        boost::signals2::signal<void(const std::vector<std::wstring>& commandLines)>;

    // A window becomes the target of posted commands and receives the command lines of later
    // instances; the calling thread becomes the user-interface thread. Null forgets the window.
    virtual void SetMainWindow(HWND window) = 0;
    virtual HWND GetMainWindow() = 0;
    // Emits the main-dialog-changed signal when the dialog differs from the stored one.
    virtual void SetMainDialog(HWND dialog) = 0;
    // The owner of pop-ups; null when none.
    virtual HWND GetMainDialog() = 0;
    virtual boost::signals2::connection ConnectMainDialogChanged(
        const MainDialogChangedSignal::slot_type& slot,
        boost::signals2::connect_position position) = 0;
    // Any thread.
    virtual bool IsUiThread() = 0;
    virtual void SetRestartRequested(bool requested) = 0;
    virtual bool IsRestartRequested() = 0;
    // Starts the program again when a restart was requested; a failure is ignored.
    virtual void RestartIfRequested() = 0;
    // False when another instance holds the single-instance lock and took this command line: this
    // instance should end. True to go on, always while the single-instance mode is off.
    virtual bool CheckSingleInstance() = 0;
    // false takes the instance, true gives it up.
    virtual void ReleaseInstance(bool release) = 0;
    // Emitted on the user-interface thread with the whole command lines received from later
    // instances (several arriving close together come as one list).
    virtual boost::signals2::connection ConnectCommandLine(
        const CommandLineSignal::slot_type& slot, boost::signals2::connect_position position) = 0;
    virtual void SetExitCode(int code) = 0;
    // True and the code (stored through code when given) once SetExitCode was called.
    virtual bool GetExitCode(int* code) = 0;
    virtual ~IZoBaseProgramStuff() = default;
};

class ZoBaseProgramStuffEmpty final : public IZoBaseProgramStuff {
public:
    void SetMainWindow(HWND) override {}
    HWND GetMainWindow() override { return nullptr; }
    void SetMainDialog(HWND) override {}
    HWND GetMainDialog() override { return nullptr; }
    boost::signals2::connection ConnectMainDialogChanged(
        const MainDialogChangedSignal::slot_type&, boost::signals2::connect_position) override {
        return {};
    }
    bool IsUiThread() override { return false; }
    void SetRestartRequested(bool) override {}
    bool IsRestartRequested() override { return false; }
    void RestartIfRequested() override {}
    bool CheckSingleInstance() override { return true; }
    void ReleaseInstance(bool) override {}
    boost::signals2::connection ConnectCommandLine(const CommandLineSignal::slot_type&,
                                                   boost::signals2::connect_position) override {
        return {};
    }
    void SetExitCode(int) override {}
    bool GetExitCode(int*) override { return false; }
};

template <>
struct ComponentTraits<IZoBaseProgramStuff> {
    static constexpr const char* kName = "ZoBaseProgramStuff";
    using Empty = ZoBaseProgramStuffEmpty;
};
