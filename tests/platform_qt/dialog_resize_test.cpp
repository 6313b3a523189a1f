/*
 * Checks that a resize map moves and stretches a dialog's controls by the change in client size,
 * and that the layout does not shrink below the template's. The dialog's message hook initialises
 * the resizer at WM_INITDIALOG and hands it WM_SIZE afterwards. Control positions are measured
 * once after creation, and later rectangles are compared as offsets from them.
 */
#include "platform/dialog_resize.h"
#include "tests/platform_qt/test_dialog.h"

#include <gtest/gtest.h>

namespace {

struct Resizing : CDialogResize<Resizing> {
    HWND m_hWnd = nullptr;
    BEGIN_DLGRESIZE_MAP(Resizing)
        DLGRESIZE_CONTROL(10, DLSZ_SIZE_X | DLSZ_SIZE_Y)
        DLGRESIZE_CONTROL(IDOK, DLSZ_MOVE_X | DLSZ_MOVE_Y)
        DLGRESIZE_CONTROL(11, DLSZ_MOVE_X | DLSZ_SIZE_Y)
        DLGRESIZE_CONTROL(99, DLSZ_MOVE_X)  // no such control
    END_DLGRESIZE_MAP()
};

// The rectangle is mapped as two points from screen to dialog coordinates, so the result does not
// depend on where the dialog stands.
RECT Place(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

}  // namespace

TEST(DialogResize, ControlsFollowTheDialogsSizeButNotBelowItsTemplate) {
    TestDialog dialog({Item(WC_BUTTON, L"list", 10, 0, 5, 5, 100, 50), Item(WC_BUTTON, L"OK", IDOK, 0, 150, 80, 40, 14),
                       Item(WC_BUTTON, L"side", 11, 0, 150, 5, 40, 50)});
    Resizing resizing;
    int unhandledSizes = 0;
    dialog.react = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_INITDIALOG) {
            resizing.m_hWnd = hwnd;
            resizing.DlgResize_Init();
        }
        LRESULT result = 0;
        // The handle test keeps out a WM_SIZE that comes before WM_INITDIALOG, when the resizer
        // has no window yet. A false return means the message stays open for other handlers, which
        // is what gets counted.
        if (msg == WM_SIZE && resizing.m_hWnd && !resizing.ProcessWindowMessage(hwnd, msg, wParam, lParam, result))
            ++unhandledSizes;
        return false;
    };
    HWND hwnd = dialog.CreateModeless();
    RECT client{};
    GetClientRect(hwnd, &client);
    RECT list = Place(hwnd, 10), ok = Place(hwnd, IDOK), side = Place(hwnd, 11);
    RECT window{};
    GetWindowRect(hwnd, &window);
    // SetWindowPos takes the outer size, so the frame is added back to make the client area grow
    // by exactly 30 and 20.
    const int frameX = (window.right - window.left) - client.right;
    const int frameY = (window.bottom - window.top) - client.bottom;

    SetWindowPos(hwnd, nullptr, 0, 0, client.right + 30 + frameX, client.bottom + 20 + frameY,
                 SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_GE(unhandledSizes, 1);  // the dialog's own map still sees WM_SIZE
    ExpectRect(Place(hwnd, 10), list.left, list.top, list.right + 30, list.bottom + 20);
    ExpectRect(Place(hwnd, IDOK), ok.left + 30, ok.top + 20, ok.right + 30, ok.bottom + 20);
    ExpectRect(Place(hwnd, 11), side.left + 30, side.top, side.right + 30, side.bottom + 20);

    // Smaller than the template: the template's layout stays.
    SetWindowPos(hwnd, nullptr, 0, 0, 20, 20, SWP_NOMOVE | SWP_NOZORDER);
    ExpectRect(Place(hwnd, 10), list.left, list.top, list.right, list.bottom);
    ExpectRect(Place(hwnd, IDOK), ok.left, ok.top, ok.right, ok.bottom);
    DestroyWindow(hwnd);
}
