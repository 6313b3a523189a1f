#include "app/component_registration.h"

#include "app/component_accessor.h"
#include "app/i_zo_thread_process.h"
#include "app/null_components.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_info.h"

// The one list of the program's components. Names are the interface names without the leading "I";
// dependencies only refuse cycles and order the release at shut-down.
void RegisterComponents(HINSTANCE instance) {
    IZoQueryInterface* registry = GetProgramMgr();
    if (!registry) return;

    registry->RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(instance), "");
    registry->RegisterFactory("ZoActiveEffectsQueue",
                              ZoObjDelayCreate<IZoActiveEffectsQueue, ZoActiveEffectsQueueEmpty>(), "");
    registry->RegisterFactory("ZoEffectsMgr", ZoObjDelayCreate<IZoEffectsMgr, ZoEffectsMgrEmpty>(), "");
    registry->RegisterFactory("ZoHotkeys", ZoObjDelayCreate<IZoHotkeys, ZoHotkeysEmpty>(), "");
    registry->RegisterFactory("ZoProviderManager", ZoObjDelayCreate<IZoProviderManager, ZoProviderManagerEmpty>(), "");
    registry->RegisterFactoryList("ZoThreadProcess", ZoObjDelayCreate<IZoThreadProcess, ZoThreadProcess>(),
                                  {"ZoBaseProgramStuff"});
    registry->RegisterFactory("ZoVideoEffectsQueue",
                              ZoObjDelayCreate<IZoVideoEffectsQueue, ZoVideoEffectsQueueEmpty>(), "");
}
