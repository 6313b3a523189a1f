/*
 * Checks that an object attached to an existing static control takes over the text written to it,
 * while the control's own text stays as it was until the object is destroyed.
 */
#include "ui/encoding/c_status_static.h"

#include "platform/display/win_dialog.h"
#include "platform/win_window.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusStaticTest, KeepsTheTextItDrawsWhileTheControlKeepsItsOwn) {
    HWND parent = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 300, 100, nullptr, nullptr, nullptr,
                                  nullptr);
    HWND control = CreateWindowExW(0, L"STATIC", L"old", WS_CHILD, 0, 0, 200, 20, parent, nullptr,
                                   nullptr, nullptr);
    {
        // The inner block ends this object's life while the control still exists, so the lines
        // after it test the detached control.
        CStatusStatic status;
        ASSERT_TRUE(status.SubclassWindow(control));
        EXPECT_TRUE(SetWindowTextW(control, L"3 tracks, 01:05"));
        EXPECT_EQ(status.GetText(), L"3 tracks, 01:05");
        wchar_t text[32] = {};
        GetWindowTextW(control, text, 32);
        // The control still holds its creation text, so the new one reached only the object.
        EXPECT_STREQ(text, L"old");
        // Painted whole, never erased first.
        EXPECT_EQ(SendMessageW(control, WM_ERASEBKGND, 0, 0), 1);
        EXPECT_FALSE(status.SubclassWindow(control));  // already attached
    }
    // Once the object is gone the control is a plain static again.
    SetWindowTextW(control, L"plain");
    wchar_t text[32] = {};
    GetWindowTextW(control, text, 32);
    EXPECT_STREQ(text, L"plain");

    CStatusStatic none;
    EXPECT_FALSE(none.SubclassWindow(nullptr));
    DestroyWindow(parent);
}

}  // namespace
