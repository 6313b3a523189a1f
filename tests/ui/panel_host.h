#pragma once
// A main-window stand-in for one panel dialog: the program's resources, an application module and
// a plain owner window, over the recording playback and volume of UiEnvironment, with no skin.

#include "app/i_zo_ui_mgr.h"
#include "platform/current_app_module.h"
#include "platform/resource_module.h"
#include "platform/win_window.h"
#include "resources/program_resources.h"
#include "tests/ui/ui_environment.h"

namespace test {

struct PanelHost {
    PanelHost() {
        SetProgramResources(GetProgramResourceTable());
        SetAppModule(&module);
        owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 900, 500, nullptr, nullptr, nullptr,
                                nullptr);
    }
    ~PanelHost() {
        DestroyWindow(owner);
        SetAppModule(nullptr);
    }
    PanelHost(const PanelHost&) = delete;
    PanelHost& operator=(const PanelHost&) = delete;

    UiEnvironment env;
    CAppModule module;
    ZoUiMgrEmpty skin;
    HWND owner = nullptr;
};

}  // namespace test
