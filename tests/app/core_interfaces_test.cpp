/*
 * Checks what callers get from a program manager in which nothing is registered: the accessors'
 * Get() still gives an object to call, and its answers are a passed-in default, a failure value,
 * an empty result or, in a few places, a success. Output arguments are filled beforehand, so that
 * the checks can tell one left alone from one emptied. The second test registers a recording
 * service instead, makes its manager the global one and watches a table's ids being added and
 * removed with the object that owns them.
 */
#include "app/component_accessor.h"
#include "app/i_zo_check_for_update.h"
#include "app/i_zo_crash_report.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_multi_monitor.h"
#include "app/i_zo_our_products.h"
#include "app/i_zo_program_settings.h"
#include "app/i_zo_ui_mgr.h"
#include "app/i_zo_ui_update.h"
#include "app/i_zo_win7_specific.h"
#include "app/zo_program_mgr.h"
#include "app/zo_ui_update_map.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

TEST(NullObjects, CoreServicesAnswerWithTheirListedExceptions) {
    ZoProgramMgr mgr;

    auto settings = ComponentAccessor<IZoProgramSettings>(&mgr).Get();
    EXPECT_EQ(settings->ReadInt(L"A\\B", 7), 7);
    EXPECT_EQ(settings->ReadFloat(L"A\\B", 1.5f), 1.5f);
    EXPECT_EQ(settings->ReadString(L"A\\B", L"def"), L"def");
    EXPECT_EQ(settings->ReadBinary(L"A\\B", {1, 2}), (std::vector<BYTE>{1, 2}));
    std::vector<std::wstring> list{L"kept"};
    EXPECT_FALSE(settings->ReadStringList(list, L"A\\B"));
    EXPECT_EQ(list, std::vector<std::wstring>{L"kept"});
    EXPECT_FALSE(settings->WriteInt(L"A\\B", 1));
    EXPECT_FALSE(settings->WriteFloat(L"A\\B", 1));
    EXPECT_FALSE(settings->WriteString(L"A\\B", L"x"));
    EXPECT_FALSE(settings->WriteStringList({}, L"A\\B"));
    EXPECT_FALSE(settings->WriteBinary(L"A\\B", {}));
    EXPECT_EQ(settings->GetFolderDisplayName(L"/some/path"), L"/some/path");
    bool flag = true;
    EXPECT_EQ(settings->GetRegistryPath(&flag), L"");
    EXPECT_TRUE(flag);
    int show = 5;
    settings->RestoreWindowPlacement(L"MainWindow", nullptr, &show, false);
    EXPECT_EQ(show, 5);
    bool called = false;
    settings->ConnectValueChanged([&](const std::wstring&) { called = true; }, L"A\\B");
    EXPECT_FALSE(called);

    auto language = ComponentAccessor<IZoMultiLanguage>(&mgr).Get();
    ASSERT_EQ(language->GetLanguages().size(), 1u);
    EXPECT_EQ(language->GetLanguages()[0].name, L"English");
    EXPECT_EQ(language->GetCurrentLanguage().GetKey(), L"en");
    EXPECT_EQ(language->GetSavedLanguage().code, L"en");
    EXPECT_EQ(language->GetResourceModule(), nullptr);
    std::wstring text = L"old";
    EXPECT_EQ(language->FormatString(text, 5, L"%d", 3), L"");
    text = L"old";
    EXPECT_EQ(language->FormatSize(text, 1536), L"");
    text = L"kept";
    EXPECT_FALSE(language->LoadLanguageString(L"en", 0, text));
    EXPECT_EQ(text, L"kept");
    EXPECT_FALSE(language->ConnectLanguageReloaded([] {}).connected());

    // The accessor is kept here because it tells the two cases apart: GetRaw() is null when
    // nothing is registered, while Get() falls back to an object.
    auto ui = ComponentAccessor<IZoUiMgr>(&mgr);
    EXPECT_EQ(ui.GetRaw(), nullptr);
    EXPECT_EQ(ui.Get()->DoModalDialog(nullptr, 11151, nullptr), -1);
    EXPECT_EQ(ui.Get()->CreateModelessDialog(nullptr, 214, nullptr), nullptr);
    EXPECT_TRUE(ui.Get()->InitSkins());
    EXPECT_EQ(ui.Get()->GetSysColor(5), GetSysColor(5));
    // Fixes the colour itself: the line before would also pass if both functions agreed on a wrong
    // one.
    EXPECT_EQ(ui.Get()->GetSysColor(5), RGB(255, 255, 255));
    EXPECT_EQ(ui.Get()->GetSkinValue(3, 42), 42);
    EXPECT_EQ(ui.Get()->MessageBox(L"text", 0, nullptr, nullptr), 0);
    RECT rect{1, 2, 3, 4};
    std::uint32_t rectFlags = 9;
    EXPECT_FALSE(ui.Get()->GetCustomRect(1, rect, rectFlags));
    EXPECT_EQ(rect.right, 3);
    EXPECT_EQ(rectFlags, 9u);
    std::vector<std::wstring> names{L"x"};
    ui.Get()->GetSkinNames(names);
    EXPECT_TRUE(names.empty());

    auto update = ComponentAccessor<IZoUiUpdate>(&mgr).Get();
    EXPECT_EQ(update->GetMenuPosition("playback", -1), -1);
    EXPECT_EQ(update->GetMenuPosition(nullptr, 4), 4);
    EXPECT_EQ(update->HookWindow(nullptr), nullptr);

    auto monitors = ComponentAccessor<IZoMultiMonitor>(&mgr).Get();
    EXPECT_EQ(monitors->GetMonitorCount(), 0);
    EXPECT_EQ(monitors->GetMonitorName(0), nullptr);
    EXPECT_FALSE(monitors->IsPrimaryMonitor(0));
    // rect still holds 1, 2, 3, 4 from the skin check above, so a left edge of 1 shows that it was
    // not written.
    monitors->GetMonitorRect(L"\\\\.\\DISPLAY1", rect);
    EXPECT_EQ(rect.left, 1);

    auto taskbar = ComponentAccessor<IZoWin7Specific>(&mgr).Get();
    EXPECT_TRUE(taskbar->IsTaskbarFeaturesEnabled());
    EXPECT_EQ(taskbar->SetMainWindow(nullptr), 0);
    std::wstring id = L"x";
    taskbar->GetAppUserModelId(id, "Tool");
    EXPECT_EQ(id, L"");
    EXPECT_TRUE(IsWindows7OrLater());

    auto updater = ComponentAccessor<IZoCheckForUpdate>(&mgr).Get();
    EXPECT_FALSE(updater->GetAutoCheck());
    EXPECT_FALSE(updater->CheckAtStartup(nullptr));

    auto products = ComponentAccessor<IZoOurProducts>(&mgr).Get();
    // Three blank entries, so that the emptying shows; GetProductExePath below instead fails and
    // leaves its output as it was.
    std::vector<ProductInfo> list2(3);
    products->ListProducts(list2);
    EXPECT_TRUE(list2.empty());
    std::wstring path = L"untouched";
    EXPECT_FALSE(products->GetProductExePath("TSP", path));
    EXPECT_EQ(path, L"untouched");
    EXPECT_EQ(products->GetProductIcon("TSP", true), nullptr);
    std::wstring url = L"x";
    products->GetProductUrl(url, 0, "");
    EXPECT_EQ(url, L"");
}

namespace {

// Records the command-state calls that an update table makes.
class RecordingUiUpdate final : public ZoUiUpdateEmpty {
public:
    bool RemoveUpdateElement(UINT id) override { return types.erase(id) == 1; }
    // emplace keeps the first type given for an id and answers false for a second one.
    bool AddUpdateElement(UINT id, WORD type) override { return types.emplace(id, type).second; }
    bool Enable(UINT id, bool enable, bool) override {
        if (!enable) disabled.push_back(id);
        return true;
    }

    std::map<UINT, WORD> types;
    std::vector<UINT> disabled;
};

class TableOwner : public ZoUiUpdateMap<TableOwner> {
public:
    // Static because the base class registers the rows while it is being constructed, before there
    // is a complete TableOwner to ask.
    static const UiUpdateRange* GetUiUpdateMap() {
        // A row is first id, last id and type, both ends included: 50155 to 50157 gives three ids.
        // The row of zeros ends the table, as the caller gets a pointer without a length.
        static const UiUpdateRange kRows[] = {{50155, 50157, 0x101}, {43151, 43151, 9}, {0, 0, 0}};
        return kRows;
    }
};

}  // namespace

TEST(ZoUiUpdateMap, RegistersEveryIdOfItsRowsForItsLifetime) {
    ZoProgramMgr mgr;
    auto recorder = std::make_shared<RecordingUiUpdate>();
    ASSERT_TRUE(mgr.RegisterInstance("ZoUiUpdate", AsRegistered<IZoUiUpdate>(recorder), ""));
    // TableOwner is given no manager, so the global one must be set before it is constructed.
    SetProgramMgr(&mgr);
    {
        TableOwner owner;
        EXPECT_EQ(
            recorder->types,
            (std::map<UINT, WORD>{{43151, 9}, {50155, 0x101}, {50156, 0x101}, {50157, 0x101}}));
        // The ids of type 0x101 start disabled; 43151, of type 9, does not.
        EXPECT_EQ(recorder->disabled, (std::vector<UINT>{50155, 50156, 50157}));
    }
    EXPECT_TRUE(recorder->types.empty());
    // mgr is a local object: the global pointer must not outlast it.
    SetProgramMgr(nullptr);
}
