/*
 * Builds the preview, seek bar and source list dialogs through DialogFactories and checks how they
 * paint and lay themselves out. The fixture registers the program resources and an application
 * module and makes an owner window before a test asks for a dialog. Painting is checked by having
 * a dialog draw into a Canvas, a bitmap in memory, and reading single pixels back; layout is
 * checked by comparing control rectangles in dialog coordinates. Creating a dialog attaches its
 * logic through m_window, and destroying the dialog clears that again, so each logic is declared
 * before its dialog and outlives it.
 */
#include "ui/dialog_factories.h"

#include "app/i_zo_ui_mgr.h"
#include "app_ui/zo_base_logic.h"
#include "platform/current_app_module.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_gdi.h"
#include "platform/display/win_trackbar.h"
#include "platform/display/win_window_display.h"
#include "platform/resource_module.h"
#include "platform/sys_color.h"
#include "platform/win_window.h"
#include "resources/program_resources.h"
#include "ui/encoding/c_source_dlg.h"
#include "ui/player/c_progress_dlg.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// FillRect leaves out the right and bottom edges, so {0, 0, w, h} covers columns 0 to w - 1 and
// rows 0 to h - 1.
void Fill(HDC dc, RECT r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Paints the client red when asked to print it, once told to; leaves everything else alone.
class PrintingLogic final : public ZoBaseLogic {
public:
    BOOL ProcessWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM, LRESULT& result,
                              DWORD) override {
        // FALSE reports the message as not handled, which leaves the painting to the dialog's own
        // fallback.
        if (!paints || msg != WM_PRINTCLIENT) return FALSE;
        RECT r{};
        GetClientRect(hWnd, &r);
        // WM_PRINTCLIENT carries the target device context in wParam, so the drawing goes there
        // and not to the screen.
        Fill(reinterpret_cast<HDC>(wParam), r, kRed);
        result = 0;
        return TRUE;
    }
    bool OnWindowChanged(HWND) override { return true; }

    bool paints = false;
};

// A white bitmap in a memory context, for drawing a window into.
class Canvas {
public:
    Canvas(int width, int height)
        : dc_(CreateCompatibleDC(nullptr)), bitmap_(CreateCompatibleBitmap(dc_, width, height)) {
        // Keeps the object that was selected before, because the destructor has to put it back.
        initial_ = SelectObject(dc_, bitmap_);
        Fill(dc_, {0, 0, width, height}, kWhite);
    }
    ~Canvas() {
        // The bitmap must be out of the context before it is deleted, as GDI does not delete a
        // bitmap that is still selected.
        SelectObject(dc_, initial_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

private:
    // Declared before bitmap_, because members are initialised in this order and the bitmap is
    // created from this context.
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ initial_ = nullptr;
};

// Takes the control's screen rectangle and maps both corners into the dialog's client area. With
// the client origin at screen (100, 50), a control at (110, 70)-(210, 90) gives (10, 20)-(110,
// 40).
RECT ClientRectOf(HWND dialog, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    POINT c[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(nullptr, dialog, c, 2);
    return {c[0].x, c[0].y, c[1].x, c[1].y};
}

class PanelDialogsTest : public ::testing::Test {
protected:
    PanelDialogsTest() {
        SetProgramResources(GetProgramResourceTable());
        SetAppModule(&module_);
        owner_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 900, 500, nullptr, nullptr, nullptr,
                                 nullptr);
    }
    // The owner goes first, while the module is still registered. The module is unregistered here
    // because module_ itself is destroyed right after this body.
    ~PanelDialogsTest() override {
        DestroyWindow(owner_);
        SetAppModule(nullptr);
    }

    CAppModule module_;
    ZoUiMgrEmpty skin_;  // supplies no dialogs: the program's own are made
    DialogFactories dialogs_;
    HWND owner_;
};

TEST_F(PanelDialogsTest, PreviewPaintsItsClientBlackWhereItsLogicDoesNot) {
    PrintingLogic logic;
    HWND dialog = dialogs_.CreatePreviewDialog(&logic, owner_, &skin_);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(SendMessageW(dialog, WM_APP_GET_DIALOG_ID, 0, 0), 216);
    EXPECT_EQ(logic.m_window, dialog);
    // A nonzero answer tells the system that the background is already erased, so it leaves the
    // erasing to the dialog.
    EXPECT_EQ(SendMessageW(dialog, WM_ERASEBKGND, 0, 0), 1);
    RECT client{};
    GetClientRect(dialog, &client);
    // The sampled corners and the centre are only distinct pixels when the client area has a real
    // size.
    ASSERT_GT(client.right, 10);
    ASSERT_GT(client.bottom, 10);
    const int w = client.right, h = client.bottom;

    {
        // The whole client area and nothing beyond it.
        Canvas canvas(w + 5, h + 5);
        SendMessageW(dialog, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
        for (POINT p : {POINT{0, 0}, POINT{w - 1, 0}, POINT{w / 2, h / 2}, POINT{0, h - 1},
                        POINT{w - 1, h - 1}})
            EXPECT_EQ(canvas.At(p.x, p.y), kBlack) << p.x << "," << p.y;
        // The client ends at column w - 1 and row h - 1, so these two pixels are the first ones
        // beyond it. The canvas is 5 pixels larger each way to have them.
        EXPECT_EQ(canvas.At(w, h / 2), kWhite);
        EXPECT_EQ(canvas.At(w / 2, h), kWhite);
    }
    {
        // As the display shows it: its own paint, through the off-screen buffer.
        ShowWindow(dialog, SW_SHOW);
        Canvas canvas(w, h);
        // Flag 0 prints the whole window, frame included, so the canvas corners match the client
        // corners only while the dialog has no frame.
        ASSERT_TRUE(PrintWindow(dialog, canvas.Dc(), 0));
        EXPECT_EQ(canvas.At(0, 0), kBlack);
        EXPECT_EQ(canvas.At(w - 1, h - 1), kBlack);
    }
    {
        // The logic is asked first.
        logic.paints = true;
        Canvas canvas(w, h);
        SendMessageW(dialog, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
        EXPECT_EQ(canvas.At(w / 2, h / 2), kRed);
    }
    DestroyWindow(dialog);
    EXPECT_EQ(logic.m_window, nullptr);
}

TEST_F(PanelDialogsTest, SeekBarTakesTheDialogsWidth) {
    ZoEmptyLogic logic;
    HWND dialog = dialogs_.CreateSeekBarDialog(&logic, owner_, &skin_);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(SendMessageW(dialog, WM_APP_GET_DIALOG_ID, 0, 0), 213);
    EXPECT_EQ(logic.m_window, dialog);
    HWND bar = GetDlgItem(dialog, CProgressDlg::kSeekBar);
    ASSERT_TRUE(bar);
    // Comparing the masked style with the full mask demands the three flags together: 0x08 | 0x10
    // | 0x20 = 0x38. A plain nonzero test would pass with just one of them.
    const DWORD trackStyles = TBS_BOTH | TBS_NOTICKS | TBS_ENABLESELRANGE;
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(bar, GWL_STYLE)) & trackStyles, trackStyles);

    RECT client{};
    GetClientRect(dialog, &client);
    // Measured once, before any resizing; both widths below are held against this same layout, so
    // drift from one resize to the next would show.
    const RECT before = ClientRectOf(dialog, bar);
    const int rightMargin = client.right - before.right;
    ASSERT_GT(before.right - before.left, 0);
    for (int width : {client.right + 300, client.right / 2}) {
        // The width set here is the window's, yet it is used below as the client width, which
        // relies on a dialog without borders. With a client 400 wide and the bar ending at 390,
        // the margin is 10, so the bar must end at 690 for width 700 and at 190 for width 200.
        SetWindowPos(dialog, nullptr, 0, 0, width, client.bottom, SWP_NOMOVE | SWP_NOZORDER);
        const RECT now = ClientRectOf(dialog, bar);
        EXPECT_EQ(now.left, before.left) << width;
        EXPECT_EQ(width - now.right, rightMargin) << width;
        EXPECT_EQ(now.top, before.top) << width;
        EXPECT_EQ(now.bottom, before.bottom) << width;
    }
    DestroyWindow(dialog);
    EXPECT_EQ(logic.m_window, nullptr);
}

TEST_F(PanelDialogsTest, SourceListStatusLineIsDrawnOnScreenByItself) {
    ZoEmptyLogic logic;
    HWND dialog = dialogs_.CreateSourceDialog(&logic, owner_, &skin_);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    HWND line = GetDlgItem(dialog, CSourceDlg::kStatusLine);
    ASSERT_TRUE(line);
    // The static control's type is a number within SS_TYPEMASK, not a set of flags, so it is
    // masked out and compared as a whole.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(line, GWL_STYLE)) & SS_TYPEMASK, SS_OWNERDRAW);
    SetWindowTextW(line, L"2 tracks");

    RECT client{};
    GetClientRect(dialog, &client);
    const RECT r = ClientRectOf(dialog, line);
    Canvas canvas(client.right, client.bottom);
    ASSERT_TRUE(PrintWindow(dialog, canvas.Dc(), 0));
    // The button face with the shadow line along the bottom.
    EXPECT_EQ(canvas.At(r.left + 1, r.top + 1), GetSysColor(15));
    // A rectangle's bottom is exclusive, so bottom - 1 is the control's last row. It is sampled
    // near both ends to show that the line spans the width.
    EXPECT_EQ(canvas.At(r.left + 1, r.bottom - 1), GetSysColor(16));
    EXPECT_EQ(canvas.At(r.right - 2, r.bottom - 1), GetSysColor(16));
    DestroyWindow(dialog);
}

TEST_F(PanelDialogsTest, NoPanelDialogWithoutALogicOrASkinManager) {
    ZoEmptyLogic logic;
    EXPECT_EQ(dialogs_.CreatePreviewDialog(nullptr, owner_, &skin_), nullptr);
    EXPECT_EQ(dialogs_.CreateSeekBarDialog(&logic, owner_, nullptr), nullptr);
    // The refused call must not have attached the logic to a window.
    EXPECT_EQ(logic.m_window, nullptr);
}

}  // namespace
