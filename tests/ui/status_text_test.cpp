#include "ui/player/progress_control.h"

#include "platform/display/win_dialog.h"
#include "platform/win_window.h"
#include "tests/ui/ui_environment.h"

#include <gtest/gtest.h>

namespace {

// The main dialog's status text: the seek control with its position text alone.
class StatusTextTest : public ::testing::Test {
protected:
    StatusTextTest() {
        window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 400, 100, nullptr, nullptr, nullptr,
                                 nullptr);
        CreateWindowExW(0, L"STATIC", L"stale", WS_CHILD, 0, 0, 100, 20, window,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kText)), nullptr,
                        nullptr);
    }
    ~StatusTextTest() override { DestroyWindow(window); }

    std::wstring Text() {
        wchar_t text[64] = {};
        GetDlgItemTextW(window, kText, text, 64);
        return text;
    }

    static constexpr int kText = 1006;
    test::UiEnvironment env;
    HWND window;
};

TEST_F(StatusTextTest, ShowsPositionAndDurationAndClearsWhenAnItemStarts) {
    ProgressControl status({.positionText = kText});
    status.AttachProgress(env.Registry(), window);
    EXPECT_EQ(Text(), L"");

    // Unknown duration: the position alone, rounded to whole seconds.
    env.playback->FirePosition(64.6f);
    EXPECT_EQ(Text(), L"01:05");
    // A new duration shows at once with the current position.
    env.playback->FireDuration(199.7f);
    EXPECT_EQ(Text(), L"01:05 / 03:20");
    env.playback->FireItemStarted();
    EXPECT_EQ(Text(), L"");

    // Attaching again does not double the handlers; detaching stops following.
    status.AttachProgress(env.Registry(), window);
    int changes = 0;
    auto counter = env.playback->ConnectPositionChanged([&](const float&) { ++changes; },
                                                        boost::signals2::at_back);
    env.playback->FirePosition(1.0f);
    EXPECT_EQ(Text(), L"00:01 / 03:20");
    status.AttachProgress(env.Registry(), nullptr);
    env.playback->FirePosition(2.0f);
    EXPECT_EQ(Text(), L"00:01 / 03:20");
    EXPECT_EQ(changes, 2);
    counter.disconnect();
}

}  // namespace
