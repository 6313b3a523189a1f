#pragma once

#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_query_interface.h"
#include "platform/win_user.h"

#include <memory>

// The base program component. Its single-instance mode ("MultiInstanceAllowed" set to 0) lets a
// later instance hand its command line to the first one's main window and end.
class ZoBaseProgramStuff final : public IZoBaseProgramStuff {
public:
    // The class name of the program's dispatch window; the named objects of the single-instance
    // mode are made from it.
    static constexpr const wchar_t* kDispatchClassName = L"Reelsmith Dispatch";
    // dwData of the program's own WM_COPYDATA hand-over.
    static constexpr ULONG_PTR kHandOverTag = 0x5253434C;
    static constexpr UINT_PTR kCommandLineTimer = 15;

    explicit ZoBaseProgramStuff(IZoQueryInterface* registry);
    // baseName stands for the dispatch window's class name (tests keep their objects apart with
    // it).
    ZoBaseProgramStuff(IZoQueryInterface* registry, const std::wstring& baseName);
    ~ZoBaseProgramStuff() override;
    ZoBaseProgramStuff(const ZoBaseProgramStuff&) = delete;
    ZoBaseProgramStuff& operator=(const ZoBaseProgramStuff&) = delete;

    void SetMainWindow(HWND window) override;
    HWND GetMainWindow() override;
    void SetMainDialog(HWND dialog) override;
    HWND GetMainDialog() override;
    boost::signals2::connection ConnectMainDialogChanged(
        const MainDialogChangedSignal::slot_type& slot,
        boost::signals2::connect_position position) override;
    bool IsUiThread() override;
    void SetRestartRequested(bool requested) override;
    bool IsRestartRequested() override;
    void RestartIfRequested() override;
    bool CheckSingleInstance() override;
    void ReleaseInstance(bool release) override;
    boost::signals2::connection ConnectCommandLine(
        const CommandLineSignal::slot_type& slot,
        boost::signals2::connect_position position) override;
    void SetExitCode(int code) override;
    bool GetExitCode(int* code) override;

    void EmitCommandLine(const std::vector<std::wstring>& commandLines);

    class impl;

private:
    MainDialogChangedSignal mainDialogChanged_;
    CommandLineSignal commandLine_;
    std::unique_ptr<impl> impl_;
};
