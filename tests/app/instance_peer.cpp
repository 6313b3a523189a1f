// A later instance for the single-instance tests: runs the check with the objects named after
// argv[1] and ends with 0 when it handed its command line over, 1 when it would go on.

#include "app/zo_base_program_stuff.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_mgr.h"
#include "platform/wide_text.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    ZoProgramMgr mgr;
    mgr.RegisterFactory("ZoBaseProgramStuff",
                        ZoObjDelayCreate<IZoBaseProgramStuff, ZoBaseProgramStuff>(), "");
    mgr.GetInitParam("ZoBaseProgramStuff")->SetInt("MultiInstanceAllowed", 0);
    ZoBaseProgramStuff instance(&mgr, PlatformUtf8ToWide(argv[1]));
    return instance.CheckSingleInstance() ? 1 : 0;
}
