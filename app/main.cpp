// The entry point: builds the component registry, publishes it for the whole run, registers the
// components and tears everything down in order.

#include "app/component_accessor.h"
#include "app/component_registration.h"
#include "app/program_registry_storage.h"
#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"

int main(int argc, char** argv) {
    int result = 0;
    {
        UseProgramRegistryStorage(*GetStaticProgramInfo(nullptr));
        ZoProgramMgr registry;
        SetProgramMgr(&registry);
        RegisterComponents(nullptr);
        SetProgramMgr(nullptr);
    }
    return result;
}
