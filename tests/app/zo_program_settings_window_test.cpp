/*
 * Checks how the settings store keeps window placements, list view columns and list box
 * selections. A made-up window class answers the control messages from a plain struct, so a test
 * sets the struct, saves or restores, and then looks at the struct or at the values under
 * Controls. The fixture supplies the manager, the store and a hidden dialog that serves as parent
 * and owner. Expected positions assume a screen of 1920 x 1080.
 */
#include "app/zo_program_settings.h"

#include "app/zo_multi_monitor.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"
#include "platform/display/win_commctrl.h"
#include "platform/monitors.h"
#include "platform/registry.h"
#include "platform/window_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for a report-style list view with its header, or for a list box: the window answers
// the messages the settings store sends from the state below, kept in GWLP_USERDATA.
struct FakeControl {
    std::vector<int> widths;  // one per column
    HWND header = nullptr;
    int items = 0;
    // -1 is what a list box reports when nothing is selected.
    int selection = -1;
};

LRESULT FakeControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<FakeControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The state is attached only after the window has been created, so the messages sent during
    // creation arrive here without one. Plain windows never get a state.
    if (!state) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(state->header);
    case HDM_GETITEMCOUNT: return static_cast<LRESULT>(state->widths.size());
    case LVM_GETCOLUMNWIDTH: return wParam < state->widths.size() ? state->widths[wParam] : 0;
    case LVM_SETCOLUMNWIDTH:
        if (wParam >= state->widths.size()) return FALSE;
        // The width is the signed low 16 bits of the parameter, so 0x50064 sets a width of 0x64,
        // which is 100.
        state->widths[wParam] = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        return TRUE;
    case LB_GETCOUNT: return state->items;
    case LB_GETCURSEL: return state->selection;
    // Takes the index without a range check, so that a wrong one sent by the store shows up in the
    // test.
    case LB_SETCURSEL: state->selection = static_cast<int>(wParam); return state->selection;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

const wchar_t* FakeClass() {
    // A static local runs its initialiser once per process; registering the same class name a
    // second time would fail.
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.lpfnWndProc = FakeControlProc;
        wc.lpszClassName = L"ZoFakeControl";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return L"ZoFakeControl";
}

class WindowStateTest : public testing::Test {
protected:
    void SetUp() override {
        UseMemoryRegistry();
        mgr_.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
        mgr_.RegisterFactory("ZoMultiMonitor", ZoObjDelayCreate<IZoMultiMonitor, ZoMultiMonitor>(),
                             "");
        // Set before anything asks for the component, since its factory runs at the first look-up
        // and the parameter has to be there by then.
        mgr_.GetInitParam("ZoMultiMonitor")->SetInt("UseMessageWnd", 0);
        settings_ = std::make_unique<ZoProgramSettings>(&mgr_);
        dialog_ = Make(nullptr, 0, 0, {100, 100, 700, 500});
    }
    void TearDown() override {
        settings_.reset();
        // Newest first, so children go before the parent they were created under. Destroying the
        // parent first would take them along and leave dead handles in the list.
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) DestroyWindow(*it);
        UseMemoryRegistry();
    }

    // The rectangle is given by its edges and turned into a size, so {100, 100, 700, 500} becomes
    // 600 x 400. For a child window the menu argument carries the control id.
    HWND Make(HWND parent, DWORD style, UINT id, RECT rect, FakeControl* state = nullptr) {
        HWND hwnd = CreateWindowExW(0, FakeClass(), L"", style, rect.left, rect.top,
                                    rect.right - rect.left, rect.bottom - rect.top, parent,
                                    reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)),
                                    nullptr, nullptr);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
        windows_.push_back(hwnd);
        return hwnd;
    }

    static RECT RectOf(HWND hwnd) {
        RECT rect{};
        GetWindowRect(hwnd, &rect);
        return rect;
    }

    ZoProgramMgr mgr_;
    std::unique_ptr<ZoProgramSettings> settings_;
    std::vector<HWND> windows_;
    HWND dialog_ = nullptr;
};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST_F(WindowStateTest, PlacementSurvivesMaximisingAndComesBackWithTheShowCommand) {
    HWND window = Make(nullptr, 0, 0, {40, 30, 440, 330});
    settings_->SaveWindowPlacement(L"MainWindow", window);
    // The right edge is stored, not the width: 440 for a window 400 wide that starts at 40.
    EXPECT_EQ(settings_->ReadInt(L"Controls\\MainWindow\\WinPosX1", 0), 440);
    EXPECT_EQ(settings_->ReadInt(L"Controls\\MainWindow\\WinMaximized", -1), 0);

    ShowWindow(window, SW_SHOWMAXIMIZED);
    settings_->SaveWindowPlacement(L"MainWindow", window);
    EXPECT_EQ(settings_->ReadInt(L"Controls\\MainWindow\\WinMaximized", 0), 1);
    EXPECT_EQ(settings_->ReadInt(L"Controls\\MainWindow\\WinPosX0", 0),
              40);  // the normal rectangle stays

    ShowWindow(window, SW_MINIMIZE);
    // A save writes 0 or 1 here, so a 5 that is still there afterwards proves that nothing was
    // saved.
    settings_->WriteInt(L"Controls\\MainWindow\\WinMaximized", 5);
    settings_->SaveWindowPlacement(L"MainWindow", window);  // minimised: nothing is saved
    EXPECT_EQ(settings_->ReadInt(L"Controls\\MainWindow\\WinMaximized", 0), 5);
    settings_->WriteInt(L"Controls\\MainWindow\\WinMaximized", 1);

    HWND next = Make(nullptr, 0, 0, {0, 0, 10, 10});
    int show = SW_SHOWNORMAL;
    settings_->RestoreWindowPlacement(L"MainWindow", next, &show, false);
    EXPECT_TRUE(Same(RectOf(next), {40, 30, 440, 330}));
    // The window itself only gets the normal rectangle; maximising is left to the caller, who
    // receives the show command.
    EXPECT_EQ(show, SW_SHOWMAXIMIZED);

    HWND positionOnly = Make(nullptr, 0, 0, {0, 0, 10, 10});
    // With the last argument true only the position is restored: the size stays 10 x 10, so the
    // window ends at 50 and 40.
    settings_->RestoreWindowPlacement(L"MainWindow", positionOnly, nullptr, true);
    EXPECT_TRUE(Same(RectOf(positionOnly), {40, 30, 50, 40}));

    // The window is destroyed before the restore, so the arbitrary 7 must come back unchanged.
    show = 7;
    DestroyWindow(next);
    settings_->RestoreWindowPlacement(L"MainWindow", next, &show, false);
    EXPECT_EQ(show, 7);
}

TEST_F(WindowStateTest, NothingSavedCentresAndAnOffScreenPlacementComesBack) {
    HWND window = Make(nullptr, 0, 0, {0, 0, 200, 100});
    int show = SW_SHOWNORMAL;
    settings_->RestoreWindowPlacement(L"Fresh", window, &show, false);
    // Half of what the window leaves free on each side: (1920 - 200) / 2 = 860 and (1080 - 100) /
    // 2 = 490.
    EXPECT_TRUE(
        Same(RectOf(window), {860, 490, 1060, 590}));  // the middle of the 1920 x 1080 screen
    EXPECT_EQ(show, SW_SHOWNORMAL);

    // Over its owner while that is on screen; a hidden owner (the program's hidden main window)
    // leaves the middle of the screen.
    HWND owned = Make(dialog_, 0, 0, {0, 0, 200, 100});
    settings_->RestoreWindowPlacement(L"Fresh", owned, nullptr, false);
    EXPECT_TRUE(Same(RectOf(owned), {860, 490, 1060, 590}));
    ShowWindow(dialog_, SW_SHOW);
    settings_->RestoreWindowPlacement(L"Fresh", owned, nullptr, false);
    // The dialog spans 100 to 700 and 100 to 500, so its middle is 400, 300. Half of the window's
    // 200 x 100 off that gives 300, 250.
    EXPECT_TRUE(Same(RectOf(owned), {300, 250, 500, 350}));

    settings_->WriteInt(L"Controls\\Lost\\WinPosX0", 3000);
    settings_->WriteInt(L"Controls\\Lost\\WinPosY0", 100);
    settings_->WriteInt(L"Controls\\Lost\\WinPosX1", 3200);
    settings_->WriteInt(L"Controls\\Lost\\WinPosY1", 200);
    settings_->RestoreWindowPlacement(L"Lost", window, nullptr, false);
    // The saved left edge of 3000 lies beyond the screen. The window keeps its size and moves left
    // until its right edge is at 1920, so it starts at 1720; the top of 100 already fits.
    EXPECT_TRUE(Same(RectOf(window), {1720, 100, 1920, 200}));
}

TEST_F(WindowStateTest, ListViewColumnsRestoreAsManyAsBothSidesHave) {
    FakeControl list;
    list.widths = {10, 20, 30, 40, 50};
    list.header = Make(nullptr, 0, 0, {}, &list);  // the header answers from the same state
    HWND control = Make(dialog_, WS_CHILD | LVS_REPORT, 1301, {0, 0, 100, 100}, &list);
    settings_->SaveControlState(control, ControlStateListViewColumns);
    EXPECT_EQ(settings_->ReadInt(L"Controls\\1301\\ColumnsCount", 0), 5);
    // Column names count from zero, so Column04 holds the fifth width.
    EXPECT_EQ(settings_->ReadInt(L"Controls\\1301\\Column04", 0), 50);

    struct Case {
        int storedCount;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {8, {11, 21, 31, 41, 51}},  // more stored than the list has: its five
        {3, {11, 21, 31, 4, 5}},    // fewer: only the first three
        {0, {1, 2, 3, 4, 5}},
    };
    // Stores the widths 11, 21 and so on up to 81, more than the list has columns, so that the
    // stored count alone decides how many are used.
    for (int i = 0; i < 8; ++i)
        settings_->WriteInt(L"Controls\\1301\\Column0" + std::to_wstring(i), 11 + 10 * i);
    for (const Case& c : cases) {
        // Small widths of their own show which columns a restore has left alone.
        list.widths = {1, 2, 3, 4, 5};
        settings_->WriteInt(L"Controls\\1301\\ColumnsCount", c.storedCount);
        settings_->RestoreControlState(control, ControlStateListViewColumns);
        EXPECT_EQ(list.widths, c.expected) << c.storedCount;
    }

    // A missing column value leaves that column alone; only the low 16 bits are the width.
    settings_->WriteInt(L"Controls\\1301\\ColumnsCount", 5);
    // The value is deleted directly in the registry, so the following restore has to read what is
    // stored at that moment.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Quorrin\\Reelsmith\\Controls\\1301", 0,
                            KEY_READ | KEY_WRITE, &key),
              ERROR_SUCCESS);
    RegDeleteValueW(key, L"Column01");
    RegCloseKey(key);
    settings_->WriteInt(L"Controls\\1301\\Column02", 0x50064);
    list.widths = {1, 2, 3, 4, 5};
    settings_->RestoreControlState(control, ControlStateListViewColumns);
    EXPECT_EQ(list.widths, (std::vector<int>{11, 2, 100, 41, 51}));

    // Without the report style or a dialog id nothing is kept.
    HWND icons = Make(dialog_, WS_CHILD, 1302, {}, &list);
    HWND noId = Make(dialog_, WS_CHILD | LVS_REPORT, 0, {}, &list);
    settings_->SaveControlState(icons, ControlStateListViewColumns);
    settings_->SaveControlState(noId, ControlStateListViewColumns);
    EXPECT_EQ(settings_->ReadInt(L"Controls\\1302\\ColumnsCount", -1), -1);
    EXPECT_EQ(settings_->ReadInt(L"Controls\\0\\ColumnsCount", -1), -1);
}

TEST_F(WindowStateTest, ListBoxSelectionFallsBackToTheFirstItem) {
    FakeControl box;
    box.items = 10;
    box.selection = 7;
    HWND control = Make(dialog_, WS_CHILD, 1305, {}, &box);
    settings_->SaveControlState(control, ControlStateListBoxSelection);
    EXPECT_EQ(settings_->ReadInt(L"Controls\\1305\\CurrentSel", -1), 7);
    box.selection = -1;
    settings_->WriteInt(L"Controls\\1305\\CurrentSel", 3);
    settings_->SaveControlState(control,
                                ControlStateListBoxSelection);  // no selection: nothing written
    EXPECT_EQ(settings_->ReadInt(L"Controls\\1305\\CurrentSel", -1), 3);

    settings_->WriteInt(L"Controls\\1305\\CurrentSel", 7);
    // The stored index 7 does not exist among five items, so the first one is selected instead.
    box.items = 5;
    settings_->RestoreControlState(control, ControlStateListBoxSelection);
    EXPECT_EQ(box.selection, 0);
    // With eight items 7 is the last valid index, the edge of the range check.
    box.items = 8;
    settings_->RestoreControlState(control, ControlStateListBoxSelection);
    EXPECT_EQ(box.selection, 7);
    // An empty list has no first item to fall back to, so the selection must stay at -1.
    box.items = 0;
    box.selection = -1;
    settings_->RestoreControlState(control, ControlStateListBoxSelection);
    EXPECT_EQ(box.selection, -1);
}
