/*
 * Plays a clip into a real window and checks the pixels that arrive there. The test puts the
 * renderer in windowless mode on its own frame window and pauses the graph; the renderer's repaint
 * request then comes back through FrameProc, which has the renderer draw. g_control and g_paints
 * link the test body to the window procedure.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/display/win_gdi.h"
#include "platform/graph_runtime/vmr9_interfaces.h"
#include "tests/externals/playback_graph.h"
#include "tests/support/pump_messages.h"
#include "tests/support/test_media.h"

namespace {

// Null until the test has a renderer, so a paint sent while the window is being created draws
// nothing but is still counted.
ComPtr<IVMRWindowlessControl9> g_control;
std::atomic<int> g_paints{0};

// The player frame's part: its paint asks the renderer to draw.
LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        if (g_control) {
            g_control->RepaintVideo(hwnd, dc);
        }
        ++g_paints;
        EndPaint(hwnd, &paint);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Each channel may reach 15, so slightly raised blacks pass: 0x0F0F0F is black, 0x100000 is not.
bool IsBlack(COLORREF c) {
    return (c & 0xFF) < 16 && ((c >> 8) & 0xFF) < 16 && ((c >> 16) & 0xFF) < 16;
}

TEST(VideoWindow, TheStreamingThreadHasTheFrameDrawnLetterBoxedIntoTheWindow) {
    UseBuiltFilterLibraries();
    WNDCLASSEXW wc;
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = L"ZoTestPlayerFrame";
    RegisterClassExW(&wc);
    HWND frame = CreateWindowExW(0, L"ZoTestPlayerFrame", L"frame", WS_POPUP | WS_VISIBLE, 0, 0,
                                 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame);
    RECT client{};
    GetClientRect(frame, &client);
    ASSERT_EQ(client.right, 200);

    // 160 x 120 pictures: 4:3, so 133 x 100 in the middle of the window with black on both sides.
    Playback p = BuildPlayback(test::Media::Get("mp4_h264_video"));
    g_control = p.videoRenderer.As<IVMRWindowlessControl9>();
    ASSERT_EQ(p.videoRenderer.As<IVMRFilterConfig9>()->SetRenderingMode(VMR9Mode_Windowless), S_OK);
    ASSERT_EQ(g_control->SetVideoClippingWindow(frame), S_OK);
    ASSERT_EQ(g_control->SetAspectRatioMode(VMR9ARMode_LetterBox), S_OK);
    ASSERT_EQ(g_control->SetVideoPosition(nullptr, &client), S_OK);
    ASSERT_EQ(p.control->Pause(), S_OK);
    OAFilterState state = -1;
    ASSERT_EQ(p.control->GetState(60000, &state), S_OK);
    // Paused: the first frame is shown, its repaint posted from the streaming thread.
    const int before = g_paints;
    // This thread created the window, so FrameProc runs here and the posted repaint is handled
    // once messages are pumped.
    ASSERT_TRUE(test::PumpUntil([&] { return g_paints > before; }));

    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 200, 100);
    HGDIOBJ initial = SelectObject(memory, bitmap);
    ASSERT_TRUE(PrintWindow(frame, memory, 0));
    // The side bars are (200 - 133) / 2, about 33 pixels wide, so the picture spans roughly 33 to
    // 167 and these four columns lie outside it.
    for (int x : {2, 30, 170, 197}) {
        EXPECT_TRUE(IsBlack(GetPixel(memory, x, 50))) << "border at " << x;
    }
    // Twelve columns by ten rows give 120 points inside the picture; more than half must be lit,
    // which leaves room for dark areas in the frame.
    int lit = 0;
    for (int x = 40; x < 160; x += 10) {
        for (int y = 5; y < 100; y += 10) {
            lit += IsBlack(GetPixel(memory, x, y)) ? 0 : 1;
        }
    }
    EXPECT_GT(lit, 60);
    SelectObject(memory, initial);
    DeleteObject(bitmap);
    DeleteDC(memory);

    p.control->Stop();
    // Dropped before the window goes, so a late paint cannot reach the renderer and the global
    // does not keep it alive after the test.
    g_control.Reset();
    DestroyWindow(frame);
}

}  // namespace
