/*
 * Drives `TrackPresetMenu` without a user: each case queues a scripted "popup" answer, then calls
 * the menu and checks the id it returns.
 */
#include "ui/track_preset_menu.h"

#include "platform/ui_script.h"
#include "platform/win_user.h"
#include "platform/win_window.h"

#include <gtest/gtest.h>

namespace {

HWND MakeAnchor() {
    // The static initializer runs once per process, since registering the same class name a second
    // time would fail.
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ZoPresetMenuAnchor";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return CreateWindowExW(0, L"ZoPresetMenuAnchor", L"", WS_POPUP, 10, 20, 80, 16, nullptr,
                           nullptr, nullptr, nullptr);
}

TEST(TrackPresetMenu, AnswersTheChosenItemOfAGroupsSubMenu) {
    // Ids run from 1 to 3 over both groups, so 2 and 3 reach one sub-menu each and 4 belongs to no
    // item.
    const PresetMenuModel model{
        {{L"Video", {{1, L"AVI"}, {2, L"MP4"}}}, {L"Audio", {{3, L"MP3"}}}}};
    HWND anchor = MakeAnchor();
    ASSERT_NE(anchor, nullptr);

    // Items sit in the groups' sub-menus.
    for (const UINT id : {2u, 3u}) {
        uiscript::PushAnswer("popup", std::to_wstring(id));
        EXPECT_EQ(TrackPresetMenu(model, anchor), id);
    }
    // Dismissed, an id the menu does not hold, or no window to show it at: nothing is chosen.
    for (const wchar_t* answer : {L"0", L"4"}) {
        uiscript::PushAnswer("popup", answer);
        EXPECT_EQ(TrackPresetMenu(model, anchor), 0u) << answer;
    }
    // Id 1 is in the model, so the 0 expected here can come only from the null anchor.
    uiscript::PushAnswer("popup", L"1");
    EXPECT_EQ(TrackPresetMenu(model, nullptr), 0u);
    uiscript::Reset();
    DestroyWindow(anchor);
}

}  // namespace
