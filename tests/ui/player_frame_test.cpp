#include "ui/player/zo_player_frame.h"

#include "app/component_accessor.h"
#include "app/zo_base_program_stuff.h"
#include "app/zo_multi_monitor.h"
#include "app/zo_program_mgr.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_window_display.h"
#include "platform/monitors.h"
#include "platform/win_user.h"
#include "platform/win_window.h"
#include "platform/window_geometry.h"
#include "tests/platform/display/test_dialog.h"
#include "tests/support/memory_settings.h"
#include "ui/player/player_frame_logics.h"
#include "ui/shared/command_ids.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t kLastMode[] = L"PlayerFrame\\LastNonFullScreen";

RECT ClientOnScreen(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::pair<LONG, LONG> Size(const RECT& r) { return {r.right - r.left, r.bottom - r.top}; }

RECT WorkAreaOf(HWND w) {
    MONITORINFO info;
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

void ExpectInsideWorkArea(HWND w) {
    const RECT work = WorkAreaOf(w);
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_GE(r.left, work.left);
    EXPECT_GE(r.top, work.top);
    EXPECT_LE(r.right, work.right);
    EXPECT_LE(r.bottom, work.bottom);
}

struct RecordingOwner final : IZoPlayerFrameOwner {
    int detached = 0;
    void DetachFrame() override { ++detached; }
};

// The main dialog with a host control (the preview panel) on it, and the frame over the host.
struct PlayerFrameTest : testing::Test {
    PlayerFrameTest() {
        registry.RegisterInstance("ZoProgramSettings", AsRegistered<IZoProgramSettings>(settings),
                                  "");
        registry.RegisterInstance("ZoBaseProgramStuff", AsRegistered<IZoBaseProgramStuff>(base),
                                  "");
        SetProgramMgr(&registry);  // the player's commands go to this registry's main window
        main = mainDialog.CreateModeless();
        SetWindowPos(main, nullptr, 60, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(main, SW_SHOWNORMAL);
        base->SetMainDialog(main);
        host = GetDlgItem(main, 100);
        modeSignal = frame->ConnectModeChanged(
            [this](const ZoPlayerFrameMode& m) { modes.push_back(m); }, boost::signals2::at_back);
    }
    ~PlayerFrameTest() override {
        frame.reset();
        DestroyWindow(main);
        SetProgramMgr(nullptr);
    }
    HWND Create() {
        RECT client{};
        GetClientRect(host, &client);
        frame->Create(host, &client, 3);
        return frame->GetWindow();
    }

    ZoProgramMgr registry;
    std::shared_ptr<test::MemorySettings> settings = std::make_shared<test::MemorySettings>(
        L"/nonexistent/");
    std::shared_ptr<ZoBaseProgramStuff> base = std::make_shared<ZoBaseProgramStuff>(
        &registry, L"PlayerFrameTest");
    TestDialog mainDialog{{Item(L"STATIC", L"", 100, 0, 20, 10, 120, 70)}, 220, 120};
    HWND main = nullptr;
    HWND host = nullptr;
    std::unique_ptr<ZoPlayerFrame> frame = std::make_unique<ZoPlayerFrame>(&registry);
    std::vector<ZoPlayerFrameMode> modes;
    boost::signals2::scoped_connection modeSignal;
};

TEST_F(PlayerFrameTest, OnlyAStoredFloatingModeIsRestored) {
    struct Case {
        int stored;
        ZoPlayerFrameMode restored;
    };
    for (Case c :
         {Case{0, 0}, Case{1, 0}, Case{5, 0}, Case{-1, 0}, Case{2, 2}, Case{3, 3}, Case{4, 4}}) {
        settings->ints[kLastMode] = c.stored;
        EXPECT_EQ(ReadLastNonFullScreenMode(&registry), c.restored) << c.stored;
    }
    settings->ints.clear();
    EXPECT_EQ(ReadLastNonFullScreenMode(&registry), 0);
}

TEST_F(PlayerFrameTest, TheEmbeddedFrameShowsOverTheHostAndFollowsIt) {
    HWND video = Create();
    ASSERT_TRUE(video);
    EXPECT_EQ(frame->GetMode(), 0);
    EXPECT_EQ(modes, std::vector<ZoPlayerFrameMode>{0});  // the mode's logic is made at creation
    EXPECT_EQ(settings->ints[kLastMode], 0);
    EXPECT_FALSE(GetWindowLongPtrW(video, GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(GetWindowLongPtrW(video, GWL_EXSTYLE) & kFrameNoActivate);
    EXPECT_EQ(::GetWindow(video, GW_OWNER), main);
    PumpUntil([&] { return IsWindowVisible(video) != FALSE; });  // shown once the host has settled
    EXPECT_TRUE(IsWindowVisible(video));
    const auto expectOverHost = [&] {
        const RECT h = ClientOnScreen(host), v = ClientOnScreen(video);
        EXPECT_EQ(std::make_pair(v.left, v.top), std::make_pair(h.left, h.top));
        EXPECT_EQ(Size(v), Size(h));
    };
    expectOverHost();

    SetWindowPos(host, nullptr, 30, 15, 150, 90, SWP_NOZORDER);  // the panel moves and grows
    expectOverHost();
    SetWindowPos(main, nullptr, 200, 150, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);  // the main dialog moves
    expectOverHost();

    frame->SetMode(0);  // the current mode: nothing
    EXPECT_EQ(modes.size(), 1u);
}

TEST_F(PlayerFrameTest, FullScreenAndFloatingComeBackToTheRememberedMode) {
    HWND video = Create();
    ASSERT_TRUE(video);
    const RECT embedded = ClientOnScreen(video);

    frame->SetMode(1);
    EXPECT_EQ(frame->GetMode(), 1);
    EXPECT_EQ(settings->ints[kLastMode], 0);  // full screen is never remembered
    EXPECT_FALSE(GetWindowLongPtrW(video, GWL_EXSTYLE) & kFrameNoActivate);
    SendMessageW(video, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(frame->GetMode(), 0);

    frame->SetMode(3);  // floating at the video's size, centred on the embedded area
    EXPECT_EQ(settings->ints[kLastMode], 3);
    EXPECT_TRUE(GetWindowLongPtrW(video, GWL_STYLE) & WS_CAPTION);
    RECT floating = ClientOnScreen(video);
    EXPECT_EQ(Size(floating), std::make_pair(LONG{640}, LONG{360}));
    ExpectInsideWorkArea(video);

    SendMessageW(video, WM_CLOSE, 0, 0);  // the close box docks it again
    EXPECT_EQ(frame->GetMode(), 0);
    EXPECT_FALSE(GetWindowLongPtrW(video, GWL_STYLE) & WS_CAPTION);
    EXPECT_EQ(settings->ints[L"PlayerFrame\\FloatingCX"], 640);
    EXPECT_EQ(settings->ints[L"PlayerFrame\\FloatingX"], floating.left);
    const RECT back = ClientOnScreen(video);
    EXPECT_EQ(std::make_pair(back.left, back.top), std::make_pair(embedded.left, embedded.top));
    EXPECT_EQ(modes, (std::vector<ZoPlayerFrameMode>{0, 1, 0, 3, 0}));

    // Closing the docked video closes the program; Cancel does not.
    mainDialog.commands.clear();
    SendMessageW(video, WM_COMMAND, IDCANCEL, 0);
    SendMessageW(video, WM_CLOSE, 0, 0);
    PumpUntil([&] { return !mainDialog.commands.empty(); });
    ASSERT_EQ(mainDialog.commands.size(), 1u);
    EXPECT_EQ(mainDialog.commands[0].first, static_cast<int>(ID_APP_EXIT));
}

// The floating video's smallest size is the floating window's alone: closed with the desktop's
// close box, the docked video's widget on the screen is as large as the host again, not 480 x 270.
TEST_F(PlayerFrameTest, ADockedVideoKeepsNoLimitOfTheFloatingWindow) {
    HWND video = Create();
    ASSERT_TRUE(video);
    frame->SetMode(2);
    QWidget* widget = qtview::WidgetOf(video);
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->minimumSize(), QSize(480, 270));

    widget->close();  // the close box: the window decides
    PumpUntil([&] { return frame->GetMode() == 0; });
    ASSERT_EQ(frame->GetMode(), 0);
    const RECT h = ClientOnScreen(host);
    EXPECT_EQ(widget->minimumSize(), QSize(0, 0));
    EXPECT_EQ(widget->geometry(), QRect(h.left, h.top, h.right - h.left, h.bottom - h.top));
    EXPECT_LT(widget->width(), 480);
}

// A main dialog shown maximised (its placement said so) stays maximised when its preview makes
// the video frame; a switch to another mode later restores it.
TEST_F(PlayerFrameTest, AMaximisedMainDialogStaysMaximisedWhenTheFrameIsMade) {
    ShowWindow(main, SW_SHOWMAXIMIZED);
    ASSERT_TRUE(IsZoomed(main));
    HWND video = Create();
    ASSERT_TRUE(video);
    EXPECT_TRUE(IsZoomed(main));
    EXPECT_TRUE(qtview::WidgetOf(main)->isMaximized());
    frame->SetMode(3);
    EXPECT_FALSE(IsZoomed(main));
}

// The main dialog dragged by the desktop: the docked video moves with each move the desktop
// tells, and with each place the layer finds while a desktop that tells nothing until the end
// drags it, not only when the drag ends.
TEST_F(PlayerFrameTest, TheDockedVideoFollowsTheMainDialogWhileTheDesktopDragsIt) {
    HWND video = Create();
    ASSERT_TRUE(video);
    QWidget* mainWidget = qtview::WidgetOf(main);
    QWidget* videoWidget = qtview::WidgetOf(video);
    ASSERT_TRUE(mainWidget && videoWidget && mainWidget->windowHandle());
    const auto expectOverHost = [&] {
        const RECT h = ClientOnScreen(host);
        EXPECT_EQ(videoWidget->geometry(),
                  QRect(h.left, h.top, h.right - h.left, h.bottom - h.top));
    };
    expectOverHost();
    for (int step = 1; step <= 3; ++step) {
        mainWidget->windowHandle()->setPosition(60 + 25 * step,
                                                40 + 10 * step);  // as the desktop moves it
        PumpUntil([&] {
            RECT r{};
            GetWindowRect(main, &r);
            return r.left == 60 + 25 * step;
        });
        expectOverHost();
    }
    const QPoint byDesktop = mainWidget->pos();
    qtview::MovingByDesktop(main, QPoint(300, 200));
    RECT r{};
    GetWindowRect(main, &r);
    EXPECT_EQ(std::make_pair(r.left, r.top), std::make_pair(LONG{300}, LONG{200}));
    EXPECT_EQ(mainWidget->pos(), byDesktop);  // the desktop's to place until its drag ends
    expectOverHost();
    qtview::MoveByDesktopEnded(main);
    expectOverHost();
}

// A floating mode stored by an earlier run shows the video at once, and a larger video keeps the
// window on the screen.
TEST_F(PlayerFrameTest, AStoredFloatingModeShowsAndStaysInsideTheWorkArea) {
    settings->ints[kLastMode] = 2;
    HWND video = Create();
    ASSERT_TRUE(video);
    EXPECT_EQ(frame->GetMode(), 2);
    EXPECT_TRUE(IsWindowVisible(video));
    EXPECT_EQ(Size(ClientOnScreen(video)),
              std::make_pair(LONG{480}, LONG{270}));  // half of 640 x 360, at least

    frame->SetVideoSize(3840, 2160);  // halved, still larger than the work area here
    ExpectInsideWorkArea(video);

    RECT window{};
    GetWindowRect(video, &window);
    EXPECT_GT(window.right - window.left, 480);
    frame->SetVideoSize(100, 60);  // never below 480 x 270
    EXPECT_EQ(Size(ClientOnScreen(video)), std::make_pair(LONG{480}, LONG{270}));
}

TEST(FitRectToWorkArea, CutsThenMovesInside) {
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    const RECT work = WorkAreaOf(probe);
    DestroyWindow(probe);
    const LONG w = work.right - work.left, h = work.bottom - work.top;
    struct Case {
        RECT in;
        RECT out;
    };
    for (Case c :
         {Case{{work.left + 10, work.top + 10, work.left + 50, work.top + 40},
               {work.left + 10, work.top + 10, work.left + 50, work.top + 40}},
          Case{{work.right - 20, work.bottom - 10, work.right + 30, work.bottom + 20},
               {work.right - 50, work.bottom - 30, work.right, work.bottom}},
          Case{{work.left - 5, work.top - 8, work.left + 2 * w, work.top + 2 * h}, work}}) {
        RECT r = c.in;
        FitRectToWorkArea(r);
        EXPECT_EQ(std::make_pair(r.left, r.top), std::make_pair(c.out.left, c.out.top));
        EXPECT_EQ(std::make_pair(r.right, r.bottom), std::make_pair(c.out.right, c.out.bottom));
    }
}

TEST_F(PlayerFrameTest, OwnersVideoSizeAndOverlays) {
    HWND video = Create();
    ASSERT_TRUE(video);
    RecordingOwner a, b;
    frame->SetOwner(&a);
    frame->SetOwner(&a);  // the current owner keeps the frame
    EXPECT_EQ(a.detached, 0);
    frame->SetOwner(&b);
    EXPECT_EQ(a.detached, 1);
    frame->ReleaseOwner(&a);  // not the owner: nothing
    EXPECT_EQ(a.detached, 1);
    EXPECT_EQ(b.detached, 0);
    frame->ReleaseOwner(&b);
    EXPECT_EQ(b.detached, 1);

    std::vector<SIZE> sizes;
    auto sized = frame->ConnectVideoSizeChanged([&](const SIZE& s) { sizes.push_back(s); },
                                                boost::signals2::at_back);
    frame->SetVideoSize(640, 360);  // the size it starts with
    frame->SetVideoSize(320, 180);
    frame->SetVideoSize(320, 180);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].cx, 320);
    sized.disconnect();

    // Two overlays under one id go one a call, the first first; an unknown id changes nothing.
    HWND first = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, video, nullptr, nullptr,
                                 nullptr);
    HWND second = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, video, nullptr,
                                  nullptr, nullptr);
    frame->AddOverlayWindow(nullptr, first, 3, 151);
    frame->AddOverlayWindow(nullptr, second, 3, 151);
    frame->RemoveOverlayWindow(999);
    frame->RemoveOverlayWindow(151);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindow(second));
    frame->RemoveOverlayWindow(151);
    EXPECT_FALSE(IsWindow(second));

    // The frame goes with the main dialog and lets its owner go.
    frame->SetOwner(&a);
    DestroyWindow(main);
    EXPECT_EQ(a.detached, 2);
    EXPECT_EQ(frame->GetWindow(), nullptr);
    main = nullptr;
}

// Nothing draws into the new frame: it shows black, not the panel's grey.
TEST_F(PlayerFrameTest, AFrameNobodyDrawsIntoIsBlack) {
    HWND video = Create();
    ASSERT_TRUE(video);
    const QImage shot = qtview::WidgetOf(video)->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2), qRgb(0, 0, 0));
}

// Keys, the wheel and the right button over the video become the main window's commands.
TEST_F(PlayerFrameTest, KeysWheelAndRightClickGoToTheMainWindow) {
    HWND video = Create();
    ASSERT_TRUE(video);
    base->SetMainWindow(main);
    struct Case {
        UINT msg;
        WPARAM wParam;
        int command;  // 0: none
    };
    const Case cases[] = {
        {WM_KEYDOWN, VK_SPACE, 0x8040},
        {WM_KEYUP, VK_SPACE, 0},  // consumed without a command
        {WM_KEYDOWN, VK_LEFT, 0x8045},
        {WM_KEYDOWN, VK_RIGHT, 0x8046},
        {WM_KEYDOWN, VK_UP, 0x8048},
        {WM_KEYDOWN, VK_DOWN, 0x8049},
        {WM_CHAR, L' ', 0},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0x8048},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0x8049},
        {WM_MOUSEWHEEL, 0, 0x8049},
        {WM_RBUTTONDOWN, 0, 0x8171},
    };
    constexpr int kMarker = 0x7FF0;  // posted after the message: whatever it posted comes first
    for (const Case& c : cases) {
        mainDialog.commands.clear();
        SendMessageW(video, c.msg, c.wParam, 0);
        PostMessageW(main, WM_COMMAND, kMarker, 0);
        PumpUntil([&] {
            return !mainDialog.commands.empty() && mainDialog.commands.back().first == kMarker;
        });
        ASSERT_FALSE(mainDialog.commands.empty());
        mainDialog.commands.pop_back();
        if (c.command) {
            ASSERT_EQ(mainDialog.commands.size(), 1u) << c.msg << " " << c.wParam;
            EXPECT_EQ(mainDialog.commands[0].first, c.command) << c.msg << " " << c.wParam;
        } else {
            EXPECT_TRUE(mainDialog.commands.empty()) << c.msg << " " << c.wParam;
        }
    }
    EXPECT_EQ(frame->GetMode(), 0);  // Escape-free keys change no mode
}

// The floating video's minimise takes the main dialog down, not the video alone.
TEST_F(PlayerFrameTest, MinimisingTheFloatingVideoMinimisesTheMainDialog) {
    HWND video = Create();
    ASSERT_TRUE(video);
    frame->SetMode(3);
    SendMessageW(video, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PumpUntil([&] { return IsIconic(main) != FALSE; });
    EXPECT_TRUE(IsIconic(main));
    EXPECT_FALSE(IsIconic(video));
}

// Overlays dock to the frame's edges, the top one first; a real mouse move fades them in, and in
// full screen only a move over a bar does.
TEST_F(PlayerFrameTest, OverlaysDockToTheEdgesAndFadeInOnAMouseMove) {
    auto monitors = std::make_shared<ZoMultiMonitor>(&registry);  // full screen covers the screen
    registry.RegisterInstance("ZoMultiMonitor", AsRegistered<IZoMultiMonitor>(monitors), "");
    HWND video = Create();
    ASSERT_TRUE(video);
    auto popup = [&](int height) {
        return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 50, height, video, nullptr,
                               nullptr, nullptr);
    };
    HWND bottom = popup(20), top = popup(10);
    frame->AddOverlayWindow(nullptr, bottom, 3, 151);
    frame->AddOverlayWindow(nullptr, top, 4, 158);  // in front: it takes its band first
    const RECT client = ClientOnScreen(video);
    RECT t{}, b{};
    GetWindowRect(top, &t);
    GetWindowRect(bottom, &b);
    EXPECT_EQ(t.left, client.left);
    EXPECT_EQ(t.top, client.top);
    EXPECT_EQ(Size(t), std::make_pair(client.right - client.left, LONG{10}));
    EXPECT_EQ(b.top, client.bottom - 20);
    EXPECT_EQ(Size(b), std::make_pair(client.right - client.left, LONG{20}));
    EXPECT_FALSE(IsWindowVisible(top));

    SendMessageW(video, WM_MOUSEMOVE, 0, MAKELPARAM(4, 30));
    PumpUntil([&] {
        BYTE alpha = 0;
        return IsWindowVisible(bottom) &&
               GetLayeredWindowAttributes(bottom, nullptr, &alpha, nullptr) && alpha == 255;
    });
    EXPECT_TRUE(IsWindowVisible(top));
    BYTE alpha = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(top, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 255);

    // A mode switch hides them at once; in full screen a move over the video shows nothing.
    frame->SetMode(1);
    EXPECT_FALSE(IsWindowVisible(bottom));
    const RECT screen = ClientOnScreen(video);
    const int middle = (screen.bottom - screen.top) / 2;
    SendMessageW(video, WM_MOUSEMOVE, 0, MAKELPARAM(100, middle));
    PumpUntil([] { return false; });
    EXPECT_FALSE(IsWindowVisible(bottom));
    SendMessageW(video, WM_MOUSEMOVE, 0, MAKELPARAM(100, 2));  // over the top bar
    PumpUntil([&] { return IsWindowVisible(bottom) != FALSE; });
    EXPECT_TRUE(IsWindowVisible(top));
    frame->SetMode(0);
}

}  // namespace
