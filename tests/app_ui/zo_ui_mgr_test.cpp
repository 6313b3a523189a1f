#include "app_ui/zo_ui_mgr.h"
#include "app/zo_multi_language.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_shell_ui.h"
#include "platform/ui_script.h"
#include "tests/app_ui/ui_services_fixture.h"

TEST_F(UiServicesTest, TheStandInSkinLibraryListsItsSkinAndLeavesDialogsToTheProgram) {
    ZoUiMgr skins(&registry);
    ASSERT_TRUE(skins.InitSkins());
    // The old entry must disappear, so the call replaces the list.
    std::vector<std::wstring> names{L"stale"};
    skins.GetSkinNames(names);
    EXPECT_EQ(names, std::vector<std::wstring>{L"Default"});
    EXPECT_EQ(skins.GetCurrentSkin(), L"Default");
    // -1 and, for modeless dialogs, a null window tell the caller to show the dialog itself.
    EXPECT_EQ(skins.DoModalDialog(nullptr, 11151, nullptr), -1);
    EXPECT_EQ(skins.CreateModelessDialog(nullptr, 214, nullptr), nullptr);
    // The library is asked for colours; the skin sets the button face.
    EXPECT_EQ(skins.GetSysColor(15), RGB(0xF0, 0xF0, 0xF0));
    // Its message boxes are the program's own, answered by the script here.
    uiscript::PushAnswer("messagebox", L"6");
    // The scripted answer 6 is the value of IDYES.
    EXPECT_EQ(skins.MessageBox(L"Sure?", MB_YESNO, nullptr, nullptr), IDYES);
    uiscript::Reset();

    int changed = 0;
    skins.ConnectSkinChanged([&](const std::wstring&) { ++changed; });
    skins.SetCurrentSkin(L"Unlisted");
    EXPECT_EQ(changed, 0);
    // The default comes back, so neither the start nor the refused name stored a skin.
    EXPECT_EQ(Settings()->ReadString(L"Skin\\Current", L"none"), L"none");
    skins.SetCurrentSkin(L"Default");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Settings()->ReadString(L"Skin\\Current", L""), L"Default");
}

TEST_F(UiServicesTest, WithoutSkinsOnlyTheNativeEntryCanBeChosen) {
    registry.GetInitParam("ZoUiMgr")->SetInt("UseSkins", 0);
    ZoUiMgr none(&registry);
    EXPECT_FALSE(none.InitSkins());

    registry.GetInitParam("ZoUiMgr")->SetInt("UseNative", 1);
    ZoUiMgr native(&registry);
    EXPECT_TRUE(native.InitSkins());
    EXPECT_EQ(native.GetCurrentSkin(), L"Classic Windows");
    EXPECT_EQ(native.DoModalDialog(nullptr, 0, nullptr), -1);
    RECT rect;
    std::uint32_t flags = 0;
    EXPECT_FALSE(native.GetCustomRect(7, rect, flags));
    // The coordinates are left, top, right and bottom, so right is 3; the last argument comes back
    // as the flags.
    native.SetCustomRect(7, 1, 2, 3, 4, 9);
    ASSERT_TRUE(native.GetCustomRect(7, rect, flags));
    EXPECT_EQ(rect.right, 3);
    EXPECT_EQ(flags, 9u);
}
