/*
 * SetUp fills one component registry with the factories that the code under test looks up by name,
 * and makes it the program-wide manager until TearDown. The language, skin and update entries get
 * do-nothing classes, so their parameters can be set while a test constructs the real object
 * itself. A subclass that overrides SetUp or TearDown has to call these versions too.
 */
#pragma once
// A registry with the program information and a settings store over the in-memory registry.

#include "app/component_accessor.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_ui_mgr.h"
#include "app/i_zo_ui_update.h"
#include "app/program_registry_storage.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"
#include "app/zo_program_settings.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

class UiServicesTest : public testing::Test {
protected:
    void SetUp() override {
        UseMemoryRegistry();
        registry.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
        registry.RegisterFactoryList("ZoProgramSettings",
                                     ZoObjDelayCreate<IZoProgramSettings, ZoProgramSettings>(),
                                     {"ZoProgramInfo"});
        // Initialisation parameters live with registered names; the tests build these components
        // themselves.
        registry.RegisterFactory("ZoMultiLanguage",
                                 ZoObjDelayCreate<IZoMultiLanguage, ZoMultiLanguageEmpty>(), "");
        registry.RegisterFactory("ZoUiMgr", ZoObjDelayCreate<IZoUiMgr, ZoUiMgrEmpty>(), "");
        registry.RegisterFactoryList("ZoUiUpdate", ZoObjDelayCreate<IZoUiUpdate, ZoUiUpdateEmpty>(),
                                     {});
        SetProgramMgr(&registry);
    }
    // The manager points at a member of this fixture, so it is cleared before that member is
    // destroyed.
    void TearDown() override { SetProgramMgr(nullptr); }

    std::shared_ptr<IZoProgramSettings> Settings() {
        return ComponentAccessor<IZoProgramSettings>(&registry).Get();
    }

    ZoProgramMgr registry;
};
