/*
 * Checks how a combo box's content becomes an integer setting and how a setting is shown again,
 * using real controls on a popup panel. Each item pairs a text with a number kept as item data;
 * ReadValue goes from the control to the number and SelectByData the other way. Editable combos
 * also take typed numbers, which drop-down lists cannot.
 */
#include "ui/encoding/combo_values.h"

#include "platform/display/win_ctrl.h"
#include "platform/win_user.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ComboValuesTest : public ::testing::Test {
protected:
    ComboValuesTest() {
        panel = CreateWindowExW(0, WC_STATIC, L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
    }
    ~ComboValuesTest() override { DestroyWindow(panel); }

    // Items "128" -> 128, "256 (good)" -> 256, "Auto" -> 0.
    HWND Combo(DWORD type) {
        HWND combo = CreateWindowExW(0, WC_COMBOBOX, L"", WS_CHILD | type, 0, 0, 100, 100, panel,
                                     nullptr, nullptr, nullptr);
        for (auto [text, value] : {std::pair{L"128", 128}, {L"256 (good)", 256}, {L"Auto", 0}}) {
            // Item data is set by position, so the index returned here must be used for the
            // number.
            auto index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), value);
        }
        return combo;
    }

    std::wstring Text(HWND combo) {
        wchar_t buffer[64] = {};
        GetWindowTextW(combo, buffer, 64);
        return buffer;
    }

    HWND panel = nullptr;
};

TEST_F(ComboValuesTest, EditableCombosTakeItemTextsAndTypedNumbers) {
    HWND combo = Combo(CBS_DROPDOWN);
    struct Case {
        const wchar_t* text;
        bool read;
        int value;
    };
    // 99999999999 is above 2147483647, the largest 32-bit int, so it is refused instead of being
    // cut to fit.
    const Case cases[] = {
        {L"256 (good)", true, 256}, {L"Auto", true, 0},         {L"3000", true, 3000},
        {L"auto", false, 0},  // item texts match exactly
        {L"12abc", false, 0},       {L"99999999999", false, 0}, {L"", false, 0},
    };
    for (const Case& c : cases) {
        SetWindowTextW(combo, c.text);
        // No case yields -5, so finding it afterwards proves that a failed read leaves the field
        // alone.
        int field = -5;
        EXPECT_EQ(ComboValues::ReadValue(combo, field), c.read)
            << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(field, c.read ? c.value : -5) << testing::PrintToString(std::wstring(c.text));
    }
    // A value without an item is shown as typed text.
    ComboValues::SelectByData(combo, 777);
    EXPECT_EQ(Text(combo), L"777");
    ComboValues::SelectByData(combo, 256);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(ComboValuesTest, DropDownListsReadOnlyTheirSelection) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    int field = -5;
    // Nothing is selected in a new list, so there is no value to read.
    EXPECT_FALSE(ComboValues::ReadValue(combo, field));
    EXPECT_EQ(field, -5);
    ComboValues::SelectByData(combo, 777);
    // 777 has no item, and this type has no edit field to show it in, so no selection results.
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    ComboValues::SelectByData(combo, 128);
    ASSERT_TRUE(ComboValues::ReadValue(combo, field));
    EXPECT_EQ(field, 128);
}

}  // namespace
