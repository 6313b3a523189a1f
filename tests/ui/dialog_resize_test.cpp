/*
 * Checks DialogResize on real windows: a 400 by 300 parent grows by 100 in both directions, and
 * every child's rectangle is compared with the one its flags call for. Init has to run at the old
 * size and Layout after the change, because the growth is counted from the size Init saw.
 */
#include "ui/main/dialog_resize.h"

#include "platform/win_dialog.h"
#include "platform/win_window.h"

#include <gtest/gtest.h>

namespace {

HWND Child(HWND parent, int x, int y, int w, int h, int id) {
    // For a child window the menu parameter carries the control id, by which Init's rules and
    // GetDlgItem find it.
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

RECT InParent(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    POINT c[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // GetWindowRect answers in screen coordinates; a null source window means the screen, so this
    // converts both corners to the parent's client area.
    MapWindowPoints(nullptr, GetParent(w), c, 2);
    return {c[0].x, c[0].y, c[1].x, c[1].y};
}

TEST(DialogResizeTest, ControlsFollowTheirRules) {
    HWND dialog = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    Child(dialog, 0, 0, 400, 40, 1);      // width follows
    Child(dialog, 10, 50, 380, 200, 2);   // width and height follow
    Child(dialog, 100, 260, 200, 30, 3);  // centred, moves down
    Child(dialog, 300, 270, 90, 20, 4);   // moves right and down
    Child(dialog, 5, 5, 5, 5, 5);         // not listed: stays
    DialogResize resize;
    resize.Init(dialog, {{1, DialogResize::SizeX},
                         {2, DialogResize::SizeX | DialogResize::SizeY},
                         {3, DialogResize::CenterX | DialogResize::MoveY},
                         {4, DialogResize::MoveX | DialogResize::MoveY},
                         {99, DialogResize::SizeX}});  // no such control
    SetWindowPos(dialog, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    resize.Layout();

    struct Expect {
        int id;
        RECT rect;
    };
    // Control 3 moves by half the growth, 100 + 100 / 2 = 150, and keeps its width of 200, so its
    // right edge is 350.
    const Expect expected[] = {
        {1, {0, 0, 500, 40}},
        {2, {10, 50, 490, 350}},
        {3, {150, 360, 350, 390}},
        {4, {400, 370, 490, 390}},
        {5, {5, 5, 10, 10}},
    };
    for (const Expect& e : expected) {
        const RECT r = InParent(GetDlgItem(dialog, e.id));
        EXPECT_EQ(r.left, e.rect.left) << e.id;
        EXPECT_EQ(r.top, e.rect.top) << e.id;
        EXPECT_EQ(r.right, e.rect.right) << e.id;
        EXPECT_EQ(r.bottom, e.rect.bottom) << e.id;
    }
    DestroyWindow(dialog);
}

}  // namespace
