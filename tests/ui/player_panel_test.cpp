/*
 * Drives the player controls panel against a recording playback and volume environment and reads
 * the outcome back from window messages. The logic is created first and its raw pointer goes to
 * the dialog, so it has to outlive the dialog's use of it. State runs both ways: changes made on
 * the environment must reach the toolbar pairs and the volume bar, and scroll messages must end up
 * as volume calls. Nothing pumps messages in between, so each reaction has to be complete when the
 * call that caused it returns.
 */
#include "ui/player/c_player_dlg.h"
#include "ui/player/player_logic.h"

#include "platform/display/win_toolbar.h"
#include "platform/display/win_trackbar.h"
#include "tests/platform/display/test_dialog.h"
#include "tests/ui/panel_host.h"
#include "ui/dialog_factories.h"
#include "ui/shared/command_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The player controls panel as the main window makes it, over recording playback and volume.
class PlayerPanelTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the fixture lets go of the logic while host_ and
    // its environment still exist.
    ~PlayerPanelTest() override { logic_.reset(); }

    // State set on the environment before this call is what the panel has to pick up at creation.
    // On failure bar_ and toolbar_ stay null.
    HWND Open() {
        logic_ = std::make_shared<PlayerLogic>(env_.Registry());
        dialog_ = dialogs_.CreatePlayerDialog(logic_.get(), owner_, &host_.skin);
        if (!dialog_) return nullptr;
        bar_ = GetDlgItem(dialog_, PlayerLogic::kVolumeBar);
        // The toolbar is found by window class among the direct children, since no control id is
        // used for it here.
        for (HWND child = GetWindow(dialog_, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (std::wstring(name) == TOOLBARCLASSNAME) toolbar_ = child;
        }
        return dialog_;
    }
    // The message answers nonzero for a hidden button, so any zero answer counts as shown;
    // toolbar_ has to be set before this means anything.
    bool Shown(UINT id) const { return !SendMessageW(toolbar_, TB_ISBUTTONHIDDEN, id, 0); }
    LRESULT BarPos() const { return SendMessageW(bar_, TBM_GETPOS, 0, 0); }

    test::PanelHost host_;
    // Refers into host_, which therefore has to stay declared above it.
    test::UiEnvironment& env_ = host_.env;
    HWND owner_ = host_.owner;
    DialogFactories dialogs_;
    std::shared_ptr<PlayerLogic> logic_;
    HWND dialog_ = nullptr;
    HWND bar_ = nullptr;
    HWND toolbar_ = nullptr;
};

TEST_F(PlayerPanelTest, TheToolbarTakesThePlaceholdersCornerAndShowsOneOfEachPair) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(toolbar_);
    EXPECT_EQ(SendMessageW(dialog_, WM_APP_GET_DIALOG_ID, 0, 0), 208);
    HWND placeholder = GetDlgItem(dialog_, CPlayerDlg::kToolbarPlace);
    EXPECT_FALSE(IsWindowVisible(placeholder));
    RECT p{}, t{};
    GetWindowRect(placeholder, &p);
    GetWindowRect(toolbar_, &t);
    EXPECT_EQ(std::make_pair(t.left, t.top), std::make_pair(p.left, p.top));
    // Hidden buttons are counted too, so both halves of the play and mute pairs are among the
    // eight.
    EXPECT_EQ(SendMessageW(toolbar_, TB_BUTTONCOUNT, 0, 0), 8);  // seven buttons and a separator
    // Stopped and not muted.
    EXPECT_TRUE(Shown(ID_PLAY));
    EXPECT_FALSE(Shown(ID_PAUSE));
    EXPECT_TRUE(Shown(ID_MUTE));
    EXPECT_FALSE(Shown(ID_UNMUTE));
    EXPECT_TRUE(Shown(ID_STOP));

    env_.playback->SetState(ZoPlayerState::Playing);
    EXPECT_FALSE(Shown(ID_PLAY));
    EXPECT_TRUE(Shown(ID_PAUSE));
    // Paused shows the same half of the pair as stopped.
    env_.playback->SetState(ZoPlayerState::Paused);
    EXPECT_TRUE(Shown(ID_PLAY));
    EXPECT_FALSE(Shown(ID_PAUSE));
    env_.volume->SetMute(true);
    EXPECT_FALSE(Shown(ID_MUTE));
    EXPECT_TRUE(Shown(ID_UNMUTE));
    env_.volume->SetMute(false);
    EXPECT_TRUE(Shown(ID_MUTE));
    EXPECT_FALSE(Shown(ID_UNMUTE));
}

// Builds the dialog by hand instead of through Open(), because the state has to change between the
// constructor and Create().
TEST_F(PlayerPanelTest, WhatIsToldBeforeTheToolbarExistsShowsWhenItIsMade) {
    logic_ = std::make_shared<PlayerLogic>(env_.Registry());
    auto* dialog = new CPlayerDlg(logic_.get(), env_.Registry());
    env_.playback->SetState(ZoPlayerState::Playing);
    env_.volume->SetMute(true);
    dialog_ = dialog->Create(owner_);
    ASSERT_TRUE(dialog_);
    // The test never deletes the dialog it made with new; from here the object frees itself after
    // its window's last message.
    dialog->SetDeleteOnFinalMessage(true);
    toolbar_ = dialog->GetToolbar();
    EXPECT_FALSE(Shown(ID_PLAY));
    EXPECT_TRUE(Shown(ID_PAUSE));
    EXPECT_FALSE(Shown(ID_MUTE));
    EXPECT_TRUE(Shown(ID_UNMUTE));
}

TEST_F(PlayerPanelTest, TheVolumeBarSetsTheVolumeAsItMovesAndFollowsIt) {
    env_.volume->SetVolume(40);
    ASSERT_TRUE(Open());
    EXPECT_EQ(SendMessageW(bar_, TBM_GETRANGEMAX, 0, 0), 100);
    EXPECT_EQ(BarPos(), 40);
    // Forgets the call for 40, so the list below holds only what the scroll messages caused.
    env_.volume->volumeCalls.clear();

    const auto scroll = [&](WORD code, WORD position) {
        SendMessageW(dialog_, WM_HSCROLL, MAKEWPARAM(code, position),
                     reinterpret_cast<LPARAM>(bar_));
    };
    scroll(TB_THUMBTRACK, 55);  // a drag: every step, at the step's position
    scroll(TB_THUMBTRACK, 60);
    // Moves the bar without a scroll message. The next message carries position 0, so a recorded
    // 70 proves that the bar itself was asked.
    SendMessageW(bar_, TBM_SETPOS, TRUE, 70);
    scroll(TB_ENDTRACK, 0);  // the end of a click or a key: the bar's own position
    EXPECT_EQ(env_.volume->volumeCalls, (std::vector<int>{55, 60, 70}));

    env_.volume->SetVolume(12);  // from elsewhere (a key of the main window)
    EXPECT_EQ(BarPos(), 12);
}

// A skin's dialog may bring level icons 43194..43197: exactly the one of the level band shows.
TEST_F(PlayerPanelTest, TheLevelIconOfTheVolumeBandShows) {
    std::vector<DialogItemTemplate> items{
        Item(TRACKBAR_CLASSW, L"", PlayerLogic::kVolumeBar, 0, 5, 5, 60, 14)};
    // The four icons share one spot, and exactly one of them may be visible at a time.
    for (UINT id = ID_VOLUME_ICON_FIRST; id <= ID_VOLUME_ICON_LAST; ++id)
        items.push_back(Item(WC_BUTTON, L"", static_cast<int>(id), BS_PUSHBUTTON, 70, 5, 10, 10));
    TestDialog skinned(items);
    PlayerLogic logic(env_.Registry());
    skinned.react = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        LRESULT result = 0;
        return logic.ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0) != FALSE;
    };
    HWND hwnd = skinned.CreateModeless(owner_);
    // A child counts as visible only when its parent is, so the dialog has to be shown first.
    ShowWindow(hwnd, SW_SHOW);
    // The logic is attached by hand: m_window takes the new window and OnWindowChanged gets the
    // previous one, null here and hwnd when it is detached at the end.
    logic.m_window = hwnd;
    logic.OnWindowChanged(nullptr);
    const auto shownIcon = [&] {
        std::vector<UINT> shown;
        for (UINT id = ID_VOLUME_ICON_FIRST; id <= ID_VOLUME_ICON_LAST; ++id)
            if (IsWindowVisible(GetDlgItem(hwnd, static_cast<int>(id)))) shown.push_back(id);
        return shown;
    };
    struct Case {
        int volume;
        UINT icon;
    };
    // The values sit on the band edges: 0 alone, 1 to 33, 34 to 66 and 67 to 100. So 33 still
    // shows 43195 while 34 already shows 43196.
    for (Case c : {Case{0, 43194}, Case{1, 43195}, Case{33, 43195}, Case{34, 43196},
                   Case{66, 43196}, Case{67, 43197}, Case{100, 43197}}) {
        env_.volume->SetVolume(c.volume);
        EXPECT_EQ(shownIcon(), std::vector<UINT>{c.icon}) << c.volume;
    }
    // Detached while both the logic and the window are alive, since react holds a reference to the
    // logic.
    logic.m_window = nullptr;
    logic.OnWindowChanged(hwnd);
    DestroyWindow(hwnd);
}

}  // namespace
