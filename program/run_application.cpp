#include "program/run_application.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_ui_mgr.h"
#include "app/i_zo_ui_update.h"
#include "platform/current_app_module.h"
#include "platform/display/termination_signals.h"
#include "platform/display/win_shell_ui.h"
#include "platform/message_loop.h"
#include "platform/win_process.h"
#include "ui/command_line_request.h"
#include "ui/dispatch_window.h"

int RunApplication() {
    IZoQueryInterface* registry = GetProgramMgr();
    auto base = ComponentAccessor<IZoBaseProgramStuff>(registry).Get();
    if (!base->CheckSingleInstance()) return -1;

    CMessageLoop loop;
    CAppModule* module = GetAppModule();
    if (module) module->AddMessageLoop(&loop);
    if (registry && registry->IsRegistered("ZoUiUpdate"))
        ComponentAccessor<IZoUiUpdate>(registry).Get()->SetMessageLoop(&loop);
    if (registry && registry->IsRegistered("ZoMultiLanguage"))
        ComponentAccessor<IZoMultiLanguage>(registry).Get()->SetAppModule(module);

    int result = -1;
    bool skinsReady = ParseCommandLine(CommandLineToArgs(GetCommandLineW())).nativeSkin ||
                      ComponentAccessor<IZoUiMgr>(registry).Get()->InitSkins();
    if (!skinsReady) {
        MessageBoxW(nullptr, L"Program error", nullptr, MB_ICONWARNING);
    } else if (auto window = CreateDispatchWindow()) {
        // Ended from outside (the session ends, Ctrl+C), the program closes as its close box closes
        // it: the list and the settings are stored. A question waiting for the user (an output
        // that exists, during a run) would hold the close until the session kills the program:
        // it is answered as its close button answers it, which cancels the run.
        TerminationSignals signals([base] {
            CloseOpenQuestions();
            if (HWND main = base->GetMainWindow()) PostMessageW(main, WM_CLOSE, 0, 0);
            else PostQuitMessage(0);
        });
        result = loop.Run();
    }

    if (registry && registry->IsRegistered("ZoUiUpdate"))
        ComponentAccessor<IZoUiUpdate>(registry).Get()->SetMessageLoop(nullptr);
    if (module) module->RemoveMessageLoop();
    base->RestartIfRequested();
    int code = 0;
    if (base->GetExitCode(&code)) return code;
    return result;
}
