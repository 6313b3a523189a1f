#include "platform/display/qt_view.h"
#include "platform/display/win_trackbar.h"
#include "platform/display/win_window_display.h"
#include "playlist/media_value_format.h"
#include "tests/platform/display/test_dialog.h"
#include "tests/support/real_input.h"
#include "ui/player/player_tip_texts.h"
#include "ui/player/trackbar_click_pos_explicit.h"
#include "ui/player/trackbar_tooltip.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PlayerTipTexts, VolumeInPercentAndDecibelsSeekAsATime) {
    struct Case {
        float fraction;
        const wchar_t* text;
    };
    for (Case c :
         {Case{1.0f, L"100% | 0.00dB"}, Case{0.5f, L"50% | -6.02dB"}, Case{0.0f, L"0% | -100.00dB"},
          Case{0.004f, L"0% | -100.00dB"}, Case{0.25f, L"25% | -12.04dB"}})
        EXPECT_EQ(VolumeTipText(c.fraction), c.text) << c.fraction;
    EXPECT_EQ(SeekTipText(0.5f, 125.0), FormatDuration(62));
    EXPECT_EQ(SeekTipText(1.0f, 3725.9), FormatDuration(3725));
    EXPECT_EQ(SeekTipText(0.5f, 0.0), L"");
    EXPECT_EQ(SeekTipText(0.5f, -1.0), L"");  // unknown
}

struct Scroll {
    int code;
    int position;
    bool operator==(const Scroll&) const = default;
};

// A dialog with one bar (0..1000) as the player's panels have it, with its scroll codes recorded.
struct BarDialog {
    TestDialog dialog{{Item(TRACKBAR_CLASSW, L"", 1005, TBS_NOTICKS, 5, 5, 150, 14)}};
    std::vector<Scroll> scrolls;
    HWND hwnd = nullptr;
    HWND bar = nullptr;
    QWidget* slider = nullptr;
    RECT channel{};

    BarDialog() {
        dialog.react = [this](HWND, UINT msg, WPARAM wParam, LPARAM) {
            if (msg == WM_HSCROLL) scrolls.push_back({LOWORD(wParam), HIWORD(wParam)});
            return false;
        };
        hwnd = dialog.CreateModeless();
        ShowWindow(hwnd, SW_SHOW);
        bar = GetDlgItem(hwnd, 1005);
        SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 1000));
        slider = qtview::WidgetOf(bar);
        SendMessageW(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    }
    ~BarDialog() { DestroyWindow(hwnd); }

    // One notch of the wheel over the channel's middle: up is positive.
    void Wheel(int delta) {
        const QPointF at(X(0.5f), (channel.top + channel.bottom) / 2);
        QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
    }
    void Mouse(QEvent::Type type, int x, Qt::MouseButtons buttons = Qt::NoButton) {
        const QPoint at(x, (channel.top + channel.bottom) / 2);
        QMouseEvent event(type, at, slider->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    }
    int X(float fraction) const {
        return channel.left +
               static_cast<int>(static_cast<float>(channel.right - channel.left) * fraction + 0.5f);
    }
    LRESULT Pos() const { return SendMessageW(bar, TBM_GETPOS, 0, 0); }
};

TEST(TrackbarClickPosExplicit, AClickOnTheChannelJumpsThereAndEndsTheMove) {
    BarDialog d;
    TrackbarClickPosExplicit click;
    ASSERT_TRUE(click.SubclassWindow(d.bar));
    // Ends and middle of the channel, and beyond its ends (clamped).
    struct Case {
        int x;
        LRESULT pos;
    };
    for (Case c : {Case{d.X(0.75f), 750}, Case{d.X(0.25f), 250}, Case{d.channel.right + 3, 1000},
                   Case{d.channel.left - 3, 0}}) {
        d.scrolls.clear();
        d.Mouse(QEvent::MouseButtonPress, c.x, Qt::LeftButton);
        d.Mouse(QEvent::MouseButtonRelease, c.x);
        EXPECT_NEAR(static_cast<double>(d.Pos()), static_cast<double>(c.pos), 5.0) << c.x;
        PumpUntil([&] { return !d.scrolls.empty(); });
        EXPECT_EQ(d.scrolls, (std::vector<Scroll>{{TB_ENDTRACK, 0}})) << c.x;
    }

    // A press on the thumb is the bar's own: it starts a drag.
    d.scrolls.clear();
    SendMessageW(d.bar, TBM_SETPOS, TRUE, 500);
    RECT thumb;
    SendMessageW(d.bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int centre = (thumb.left + thumb.right) / 2;
    d.Mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    d.Mouse(QEvent::MouseMove, centre + 20, Qt::LeftButton);
    d.Mouse(QEvent::MouseButtonRelease, centre + 20);
    ASSERT_FALSE(d.scrolls.empty());
    EXPECT_EQ(d.scrolls.front().code, TB_THUMBTRACK);
    EXPECT_EQ(d.scrolls.back().code, TB_ENDTRACK);
    EXPECT_GT(d.Pos(), 500);
}

TEST(TrackbarTooltip, HoverAndDragShowTheValueAboveTheChannelLeavingAndEndingHide) {
    BarDialog d;
    std::vector<float> asked;
    TrackbarTooltip tip([&](float fraction) {
        asked.push_back(fraction);
        return VolumeTipText(fraction);
    });
    ASSERT_TRUE(tip.SubclassWindow(d.bar));
    HWND tipWindow = tip.TipWindow();
    ASSERT_NE(tipWindow, nullptr);
    auto* label = qobject_cast<QLabel*>(qtview::WidgetOf(tipWindow));
    ASSERT_NE(label, nullptr);
    QCursor::setPos(d.slider->mapToGlobal(QPoint(d.X(0.5f), 3)));

    // Hovering: the value under the pointer, the tip's bottom on the channel's top at that x.
    d.Mouse(QEvent::MouseMove, d.X(0.5f));
    EXPECT_TRUE(IsWindowVisible(tipWindow));
    EXPECT_EQ(label->text(), QString("50% | -6.02dB"));
    RECT tipRect;
    GetWindowRect(tipWindow, &tipRect);
    POINT channelTop{d.X(0.5f), d.channel.top};
    ClientToScreen(d.bar, &channelTop);
    EXPECT_NEAR(tipRect.left, channelTop.x, 1);
    EXPECT_EQ(tipRect.bottom, channelTop.y);
    d.Mouse(QEvent::MouseMove, d.X(0.5f));  // the same place: not asked again
    EXPECT_EQ(asked.size(), 1u);
    d.Mouse(QEvent::MouseMove, d.channel.right + 10);
    EXPECT_EQ(label->text(), QString("100% | 0.00dB"));
    EXPECT_EQ(d.Pos(), 0);  // hovering moves nothing

    // The pointer leaves: hidden.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(d.slider, &leave);
    PumpUntil([&] { return !IsWindowVisible(tipWindow); });
    EXPECT_FALSE(IsWindowVisible(tipWindow));

    // Dragging the thumb: the thumb's value while it moves, hidden at the end.
    auto* bar = qobject_cast<QSlider*>(d.slider);
    ASSERT_NE(bar, nullptr);
    bar->setSliderDown(true);
    bar->setSliderPosition(250);
    PumpUntil([&] { return IsWindowVisible(tipWindow); });
    EXPECT_EQ(label->text(), QString("25% | -12.04dB"));
    d.Mouse(QEvent::MouseMove, d.X(0.9f), Qt::LeftButton);  // hover is not followed during a drag
    EXPECT_EQ(label->text(), QString("25% | -12.04dB"));
    bar->setSliderDown(false);
    EXPECT_FALSE(IsWindowVisible(tipWindow));
    // The parent still heard the whole drag.
    ASSERT_FALSE(d.scrolls.empty());
    EXPECT_EQ(d.scrolls.back().code, TB_ENDTRACK);
}

// A wheel turn steps the thumb and ends its move at once, as the keys do: the seek bar seeks, and
// no tip of a drag is left standing after the pointer has gone.
TEST(TrackbarTooltip, AWheelTurnStepsTheThumbAndEndsTheMoveLeavingNoTip) {
    BarDialog d;
    TrackbarTooltip tip([](float fraction) { return VolumeTipText(fraction); });
    ASSERT_TRUE(tip.SubclassWindow(d.bar));
    HWND tipWindow = tip.TipWindow();
    SendMessageW(d.bar, TBM_SETPOS, TRUE, 500);
    QCursor::setPos(d.slider->mapToGlobal(QPoint(d.X(0.5f), 3)));
    d.Mouse(QEvent::MouseMove, d.X(0.5f));
    ASSERT_TRUE(IsWindowVisible(tipWindow));

    d.Wheel(-120);
    EXPECT_EQ(d.scrolls, (std::vector<Scroll>{{TB_LINEUP, 0}, {TB_ENDTRACK, 0}}));
    const LRESULT down = d.Pos();
    EXPECT_LT(down, 500);
    d.scrolls.clear();
    d.Wheel(120);
    EXPECT_EQ(d.scrolls, (std::vector<Scroll>{{TB_LINEDOWN, 0}, {TB_ENDTRACK, 0}}));
    EXPECT_GT(d.Pos(), down);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(d.slider, &leave);
    PumpUntil([&] { return !IsWindowVisible(tipWindow); });
    EXPECT_FALSE(IsWindowVisible(tipWindow));
}

// The keys of a focused bar move it as the platform's trackbar does, Up and Page Up towards the
// minimum too, and each tells the parent its scroll code and the end of the move.
TEST(TrackbarKeys, TheArrowsStepThePageKeysPageAndHomeAndEndGoToTheEnds) {
    BarDialog d;
    SetFocus(d.bar);
    ASSERT_EQ(GetFocus(), d.bar);
    SendMessageW(d.bar, TBM_SETLINESIZE, 0, 10);
    struct Case {
        Qt::Key key;
        int from;
        int code;
        LRESULT pos;
    };
    // The page follows the range (a fifth); the ends hold the thumb.
    for (Case c :
         {Case{Qt::Key_Left, 500, TB_LINEUP, 490}, Case{Qt::Key_Up, 500, TB_LINEUP, 490},
          Case{Qt::Key_Right, 500, TB_LINEDOWN, 510}, Case{Qt::Key_Down, 500, TB_LINEDOWN, 510},
          Case{Qt::Key_PageUp, 500, TB_PAGEUP, 300}, Case{Qt::Key_PageDown, 500, TB_PAGEDOWN, 700},
          Case{Qt::Key_Home, 500, TB_TOP, 0}, Case{Qt::Key_End, 500, TB_BOTTOM, 1000},
          Case{Qt::Key_Left, 5, TB_LINEUP, 0}, Case{Qt::Key_PageDown, 900, TB_PAGEDOWN, 1000}}) {
        SendMessageW(d.bar, TBM_SETPOS, TRUE, c.from);
        d.scrolls.clear();
        test::PressKey(d.slider, c.key);
        PumpUntil([&] { return d.scrolls.size() >= 2; });
        EXPECT_EQ(d.scrolls, (std::vector<Scroll>{{c.code, 0}, {TB_ENDTRACK, 0}}))
            << c.key << " from " << c.from;
        EXPECT_EQ(d.Pos(), c.pos) << c.key << " from " << c.from;
        EXPECT_EQ(qobject_cast<QSlider*>(d.slider)->value(), c.pos) << c.key;
    }
}

}  // namespace
