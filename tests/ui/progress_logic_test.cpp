#include "ui/player/progress_logic.h"

#include "platform/display/qt_view.h"
#include "platform/display/win_trackbar.h"
#include "platform/display/win_window_display.h"
#include "tests/platform/display/test_dialog.h"
#include "tests/support/real_input.h"
#include "tests/ui/panel_host.h"
#include "ui/dialog_factories.h"
#include "ui/player/c_progress_dlg.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// The seek panel as the main window makes it, over recording playback.
class ProgressLogicTest : public ::testing::Test {
protected:
    ~ProgressLogicTest() override { logic_.reset(); }

    HWND Open() {
        logic_ = std::make_shared<ProgressLogic>(host_.env.Registry());
        dialog_ = dialogs_.CreateSeekBarDialog(logic_.get(), host_.owner, &host_.skin);
        bar_ = GetDlgItem(dialog_, CProgressDlg::kSeekBar);
        return bar_;
    }
    LRESULT Pos() const { return SendMessageW(bar_, TBM_GETPOS, 0, 0); }
    void Scroll(WORD code, WORD position = 0) {
        SendMessageW(dialog_, WM_HSCROLL, MAKEWPARAM(code, position),
                     reinterpret_cast<LPARAM>(bar_));
    }

    test::PanelHost host_;
    DialogFactories dialogs_;
    std::shared_ptr<ProgressLogic> logic_;
    HWND dialog_ = nullptr;
    HWND bar_ = nullptr;
};

TEST_F(ProgressLogicTest, TheBarFollowsPositionOverDurationAndRestsWhileNothingPlays) {
    test::FakePlayback& playback = *host_.env.playback;
    ASSERT_TRUE(Open());
    EXPECT_EQ(SendMessageW(bar_, TBM_GETRANGEMAX, 0, 0), 1000);
    EXPECT_FALSE(IsWindowEnabled(bar_));  // stopped

    playback.state = ZoPlayerState::Playing;
    playback.position = 10.0f;
    playback.FireDuration(40.0f);
    EXPECT_TRUE(IsWindowEnabled(bar_));
    EXPECT_EQ(Pos(), 250);  // the position at once, before the next tick
    playback.FirePosition(30.0f);
    EXPECT_EQ(Pos(), 750);

    // An unknown duration: off, and positions leave the bar alone.
    playback.FireDuration(-1.0f);
    EXPECT_FALSE(IsWindowEnabled(bar_));
    playback.FirePosition(5.0f);
    EXPECT_EQ(Pos(), 750);
    playback.FireDuration(0.0f);
    EXPECT_FALSE(IsWindowEnabled(bar_));
    EXPECT_EQ(Pos(), 0);

    playback.FireDuration(40.0f);
    playback.SetState(ZoPlayerState::Stopped);
    EXPECT_EQ(Pos(), 0);
    EXPECT_FALSE(IsWindowEnabled(bar_));
    playback.SetState(ZoPlayerState::Paused);  // only a stop changes the bar
    EXPECT_FALSE(IsWindowEnabled(bar_));
}

TEST_F(ProgressLogicTest, ADragHoldsTheThumbAndSeeksOnceWhenItEnds) {
    test::FakePlayback& playback = *host_.env.playback;
    playback.state = ZoPlayerState::Playing;
    playback.duration = 200.0f;
    ASSERT_TRUE(Open());
    EXPECT_TRUE(IsWindowEnabled(bar_));

    SendMessageW(bar_, TBM_SETPOS, TRUE, 600);
    Scroll(TB_THUMBTRACK, 600);
    playback.FirePosition(20.0f);
    EXPECT_EQ(Pos(), 600);  // the user holds it
    EXPECT_TRUE(playback.seeks.empty());
    Scroll(TB_THUMBPOSITION, 600);
    Scroll(TB_ENDTRACK);
    ASSERT_EQ(playback.seeks.size(), 1u);
    EXPECT_FLOAT_EQ(playback.seeks[0], 0.6f);
    playback.FirePosition(20.0f);
    EXPECT_EQ(Pos(), 100);  // followed again

    // A click on the channel jumps there and seeks.
    QWidget* slider = qtview::WidgetOf(bar_);
    ASSERT_NE(slider, nullptr);
    ShowWindow(dialog_, SW_SHOW);
    RECT channel{};
    SendMessageW(bar_, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    const QPoint at(channel.left + (channel.right - channel.left) * 3 / 4,
                    (channel.top + channel.bottom) / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &press);
    PumpUntil([&] { return playback.seeks.size() > 1; });
    ASSERT_EQ(playback.seeks.size(), 2u);
    EXPECT_NEAR(playback.seeks[1], 0.75f, 0.01f);

    // Nothing to seek in while the duration is unknown.
    playback.duration = -1.0f;
    Scroll(TB_ENDTRACK);
    EXPECT_EQ(playback.seeks.size(), 2u);
}

// The seek bar is a tab stop of its panel, and its keys seek at once: a line, a page, the ends.
TEST_F(ProgressLogicTest, TheFocusedBarsKeysSeek) {
    test::FakePlayback& playback = *host_.env.playback;
    playback.state = ZoPlayerState::Playing;
    playback.duration = 200.0f;
    ASSERT_TRUE(Open());
    // Shown, so that the keys have a window to go to.
    ShowWindow(host_.owner, SW_SHOW);
    ShowWindow(dialog_, SW_SHOW);
    EXPECT_EQ(GetNextDlgTabItem(dialog_, nullptr, FALSE), bar_);
    SetFocus(bar_);
    playback.FirePosition(100.0f);
    struct Case {
        Qt::Key key;
        float seek;
    };
    for (Case c : {Case{Qt::Key_Right, 0.501f}, Case{Qt::Key_Up, 0.5f}, Case{Qt::Key_Left, 0.499f},
                   Case{Qt::Key_PageDown, 0.699f}, Case{Qt::Key_PageUp, 0.499f},
                   Case{Qt::Key_End, 1.0f}, Case{Qt::Key_Home, 0.0f}}) {
        playback.seeks.clear();
        test::PressKey(qtview::WidgetOf(bar_), c.key);
        PumpUntil([&] { return !playback.seeks.empty(); });
        ASSERT_EQ(playback.seeks.size(), 1u) << c.key;
        EXPECT_NEAR(playback.seeks[0], c.seek, 0.0001f) << c.key;
    }
}

}  // namespace
