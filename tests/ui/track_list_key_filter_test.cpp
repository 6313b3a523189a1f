/*
 * Runs `IsKeyForTrackList` against real controls on a hidden panel: the list, the panel and a
 * fixed combo box give their keys to the track list, while controls one can type text into keep
 * theirs.
 */
#include "ui/encoding/track_list_key_filter.h"

#include "platform/display/win_ctrl.h"
#include "platform/display/win_list_view.h"
#include "platform/win_user.h"

#include <gtest/gtest.h>

namespace {

TEST(TrackListKeyFilterTest, KeysTypedIntoTextFieldsStayThere) {
    HWND panel = CreateWindowExW(0, WC_STATIC, L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    // Each control is a child of `panel`, so the single `DestroyWindow(panel)` at the end destroys
    // all four.
    auto child = [&](const wchar_t* cls, DWORD style) {
        return CreateWindowExW(0, cls, L"", WS_CHILD | style, 0, 0, 100, 20, panel, nullptr,
                               nullptr, nullptr);
    };
    HWND list = child(WC_LISTVIEW, LVS_REPORT);
    HWND edit = child(WC_EDIT, 0);
    HWND editableCombo = child(WC_COMBOBOX, CBS_DROPDOWN);
    HWND fixedCombo = child(WC_COMBOBOX, CBS_DROPDOWNLIST);
    ASSERT_TRUE(list && edit && editableCombo && fixedCombo);

    EXPECT_TRUE(IsKeyForTrackList(list));
    EXPECT_TRUE(IsKeyForTrackList(panel));
    // A `CBS_DROPDOWNLIST` combo has no edit field, so no typed text is lost; the `CBS_DROPDOWN`
    // one below has.
    EXPECT_TRUE(IsKeyForTrackList(fixedCombo));
    EXPECT_FALSE(IsKeyForTrackList(edit));
    EXPECT_FALSE(IsKeyForTrackList(editableCombo));
    DestroyWindow(panel);
}

}  // namespace
