// The entry point: starts the display, builds the component registry and publishes it for the
// whole run, registers the components, runs the application and tears everything down in reverse
// order.

#include "app/component_accessor.h"
#include "app/program_registry_storage.h"
#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"
#include "platform/current_app_module.h"
#include "platform/display/taskbar_list.h"
#include "platform/display/window_layer.h"
#include "platform/file_size_signal.h"
#include "platform/product_version_stamp.h"
#include "platform/resource_module.h"
#include "program/registration/component_registration.h"
#include "program/run_application.h"
#include "resources/program_resources.h"

#include <memory>

REELSMITH_STAMP_PRODUCT_VERSION();

int main(int argc, char** argv) {
    IgnoreFileSizeSignal();
    // Without a display the windows stay headless and the run still ends in order.
    InitWindowLayer(argc, argv);
    // The desktop entry installed with the program: the task bar's launcher of its windows.
    SetDesktopEntryName(L"reelsmith");
    SetProgramResources(GetProgramResourceTable());
    CAppModule module;
    module.Init(nullptr);
    SetAppModule(&module);
    int result = 0;
    {
        UseProgramRegistryStorage(*GetStaticProgramInfo(nullptr));
        auto registry = std::make_unique<ZoProgramMgr>();
        SetProgramMgr(registry.get());
        RegisterComponents(nullptr);
        result = RunApplication();
        registry.reset();
        SetProgramMgr(nullptr);
    }
    SetAppModule(nullptr);
    module.Term();
    ShutdownWindowLayer();
    return result;
}
