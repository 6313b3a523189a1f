/*
 * Dialog creation is checked against a fake skin manager: the skin is asked for a dialog by id
 * first, and the program's own dialog is built only when it returns no window. The fake,
 * registered as "ZoUiMgr", notes each request and makes plain windows for the ids a test lists.
 * The fixture sets the resource table, the app module and the registry before a test creates a
 * dialog under its owner window. The tests then follow the tie between window and logic, the
 * nesting of the panels and the layout on resizing.
 */
#include "ui/dialog_factories.h"
#include "ui/shared/skin_manager.h"

#include "app/i_zo_ui_mgr.h"
#include "app/zo_program_mgr.h"
#include "platform/current_app_module.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_window_display.h"
#include "platform/resource_module.h"
#include "platform/win_window.h"
#include "resources/program_resources.h"
#include "ui/encoding/c_source_dlg.h"
#include "ui/main/c_splitter_area_dlg.h"
#include "ui/main/splitter_horz_area_logic.h"
#include "ui/shared/command_ids.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Supplies a plain child window for the dialog ids it is set to skin and records every request.
class SkinSupplying final : public ZoUiMgrEmpty {
public:
    // Empty by default, so the skin supplies nothing unless a test lists ids here.
    std::vector<UINT> skinned;
    std::vector<std::pair<UINT, ZoBaseLogic*>> asked;
    // These are child windows and go with their parent, so the fake does not destroy them itself.
    std::vector<HWND> made;

    HWND CreateModelessDialog(ZoBaseLogic* logic, UINT dialogId, HWND parent) override {
        // Noted before the decision, so that refused requests are counted too.
        asked.emplace_back(dialogId, logic);
        for (UINT id : skinned)
            if (id == dialogId) {
                made.push_back(CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, parent,
                                               nullptr, nullptr, nullptr));
                return made.back();
            }
        // No window from the skin makes the factory fall back on the program's own dialog.
        return nullptr;
    }
    COLORREF GetSysColor(int) override { return 0; }
};

RECT ScreenRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

class DialogFactoriesTest : public ::testing::Test {
protected:
    DialogFactoriesTest() {
        SetProgramResources(GetProgramResourceTable());
        SetAppModule(&module_);
        registry_.RegisterInstance("ZoUiMgr", skin_, "");
        owner_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 900, 500, nullptr, nullptr, nullptr,
                                 nullptr);
    }
    ~DialogFactoriesTest() override {
        // The owner takes any child windows still under it along, while the app module is still
        // set.
        DestroyWindow(owner_);
        SetAppModule(nullptr);
    }

    // The program's dialogs answer this message with the id the skin was asked for, which tells
    // them from the skin's STATIC windows.
    static LRESULT DialogId(HWND dialog) {
        return SendMessageW(dialog, WM_APP_GET_DIALOG_ID, 0, 0);
    }

    CAppModule module_;
    DialogFactories dialogs_;
    ZoProgramMgr registry_;
    std::shared_ptr<SkinSupplying> skin_ = std::make_shared<SkinSupplying>();
    HWND owner_;
};

TEST_F(DialogFactoriesTest, EachDialogAsksTheSkinForItselfOnly) {
    ASSERT_EQ(GetSkinManager(&registry_), skin_.get());
    // The skin supplies the right column but not the main area around it.
    skin_->skinned = {217};
    SplitterHorzAreaLogic area(&registry_, dialogs_);
    HWND dialog = dialogs_.CreateMainAreaDialog(&area, owner_, GetSkinManager(&registry_));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(DialogId(dialog), 214);
    EXPECT_EQ(area.m_window, dialog);
    // The requests come in order of creation: the area itself, the source list, then the right
    // column. Each carries the logic of the dialog it is for; the casts give the pairs the same
    // base pointer type as the recorded ones.
    ASSERT_EQ(skin_->asked.size(), 3u);
    EXPECT_EQ(skin_->asked[0], std::make_pair(214u, static_cast<ZoBaseLogic*>(&area)));
    EXPECT_EQ(skin_->asked[1], std::make_pair(203u, static_cast<ZoBaseLogic*>(&area.SourceList())));
    EXPECT_EQ(skin_->asked[2],
              std::make_pair(217u, static_cast<ZoBaseLogic*>(&area.RightColumn())));
    // The skin's window sits on the right pane's placeholder.
    ASSERT_EQ(skin_->made.size(), 1u);
    EXPECT_EQ(GetParent(skin_->made[0]), dialog);
    const RECT pane = ScreenRect(GetDlgItem(dialog, SplitterAreaControls::kPaneSecond));
    const RECT right = ScreenRect(skin_->made[0]);
    EXPECT_EQ(std::make_pair(right.left, right.right), std::make_pair(pane.left, pane.right));
    // A window from the skin is not attached to the logic, so the right column has no window of
    // its own although its pane is filled.
    EXPECT_EQ(area.RightColumn().m_window, nullptr);

    // The own dialog goes with its window and lets its logic go.
    DestroyWindow(dialog);
    EXPECT_EQ(area.m_window, nullptr);
}

TEST_F(DialogFactoriesTest, ASkinnedDialogIsTakenAsItIsAndNothingIsMadeWithoutLogicOrSkin) {
    skin_->skinned = {214};
    SplitterHorzAreaLogic area(&registry_, dialogs_);
    HWND dialog = dialogs_.CreateMainAreaDialog(&area, owner_, skin_.get());
    ASSERT_EQ(skin_->made.size(), 1u);
    EXPECT_EQ(dialog, skin_->made[0]);
    // The program's own dialog was never made, so the logic has no window of its own.
    EXPECT_EQ(area.m_window, nullptr);

    // A missing skin or a missing logic must end the call before any request, so the count taken
    // here may not change.
    const size_t asked = skin_->asked.size();
    EXPECT_EQ(dialogs_.CreateMainAreaDialog(&area, owner_, nullptr), nullptr);
    EXPECT_EQ(dialogs_.CreateMainDialog(nullptr, owner_, skin_.get()), nullptr);
    EXPECT_EQ(skin_->asked.size(), asked);

    // A registry without a "ZoUiMgr" gives a null skin, the same case as the null passed above.
    ZoProgramMgr empty;
    EXPECT_EQ(GetSkinManager(&empty), nullptr);
}

TEST_F(DialogFactoriesTest, RightColumnFromTheOwnResourcesWhenTheSkinSuppliesNothing) {
    SplitterHorzAreaLogic area(&registry_, dialogs_);
    HWND dialog = dialogs_.CreateMainAreaDialog(&area, owner_, skin_.get());
    ASSERT_TRUE(dialog);
    // Unlike a skin's window, the program's own dialog is attached to its logic.
    HWND right = area.RightColumn().m_window;
    ASSERT_TRUE(right);
    EXPECT_EQ(GetParent(right), dialog);
    EXPECT_EQ(DialogId(right), 217);
    EXPECT_TRUE(area.RightColumn().GetPropertiesArea());
    // The settings panel lies in the settings area.
    HWND settings = area.RightColumn().Properties().GetClient();
    ASSERT_TRUE(settings);
    EXPECT_EQ(DialogId(settings), 215);
    EXPECT_EQ(GetParent(settings), area.RightColumn().GetPropertiesArea());
    DestroyWindow(dialog);
    // Destroying the area destroys its child dialogs as well, and each lets its own logic go.
    EXPECT_EQ(area.RightColumn().m_window, nullptr);
}

}  // namespace

namespace {

// Maps both corners from screen to the dialog's client coordinates, the ones SetWindowPos takes
// for a child control.
RECT ClientRectOf(HWND dialog, int id) {
    RECT r = ScreenRect(GetDlgItem(dialog, id));
    POINT c[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(nullptr, dialog, c, 2);
    return {c[0].x, c[0].y, c[1].x, c[1].y};
}

TEST_F(DialogFactoriesTest, SourceListDialogKeepsItsLayoutAndTakesANewArrangement) {
    ZoEmptyLogic logic;
    HWND dialog = dialogs_.CreateSourceDialog(&logic, owner_, skin_.get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(DialogId(dialog), 203);
    EXPECT_EQ(logic.m_window, dialog);

    // The status line draws the text it is given; the control keeps its own.
    HWND line = GetDlgItem(dialog, CSourceDlg::kStatusLine);
    SetWindowTextW(line, L"2 tracks");
    wchar_t text[32] = {};
    GetWindowTextW(line, text, 32);
    EXPECT_STREQ(text, L"");

    // The outer size is measured because SetWindowPos takes outer sizes; the frame stays the same,
    // so the client area grows by exactly the amounts added.
    RECT size = ScreenRect(dialog);
    const int w = size.right - size.left, h = size.bottom - size.top;
    const RECT list = ClientRectOf(dialog, CSourceDlg::kTrackList);
    const RECT settings = ClientRectOf(dialog, CSourceDlg::kSettingsList);
    const RECT hide = ClientRectOf(dialog, CSourceDlg::kHideButton);
    // With 40 more in width and 30 more in height, the track list stretches both ways, the
    // settings list moves down with the bottom edge and the Hide button moves along with the right
    // edge.
    SetWindowPos(dialog, nullptr, 0, 0, w + 40, h + 30, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(ClientRectOf(dialog, CSourceDlg::kTrackList).bottom, list.bottom + 30);
    EXPECT_EQ(ClientRectOf(dialog, CSourceDlg::kTrackList).right, list.right + 40);
    EXPECT_EQ(ClientRectOf(dialog, CSourceDlg::kSettingsList).top, settings.top + 30);
    EXPECT_EQ(ClientRectOf(dialog, CSourceDlg::kHideButton).left, hide.left + 40);

    // The logic moves the settings list up and says so: later resizes keep it there.
    const RECT moved = ClientRectOf(dialog, CSourceDlg::kSettingsList);
    // SWP_NOSIZE makes the two zero sizes ignored, so only the position changes.
    SetWindowPos(GetDlgItem(dialog, CSourceDlg::kSettingsList), nullptr, moved.left, moved.top - 20,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Has to come after the move and before the next resize, since it makes the current positions
    // the new starting point of the layout.
    SendMessageW(dialog, WM_APP_REINIT_RESIZE, 0, 0);
    SetWindowPos(dialog, nullptr, 0, 0, w + 40, h + 40, SWP_NOMOVE | SWP_NOZORDER);
    // The height goes from h + 30 to h + 40, so the list moves down 10 from its new place:
    // moved.top - 20 + 10. Counted from the first arrangement it would be at moved.top + 10.
    EXPECT_EQ(ClientRectOf(dialog, CSourceDlg::kSettingsList).top, moved.top - 20 + 10);

    DestroyWindow(dialog);
    EXPECT_EQ(logic.m_window, nullptr);
}

}  // namespace
