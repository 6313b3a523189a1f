/*
 * Builds tooltip requests by hand, passes them to OnToolbarToolTipText against a four-string
 * table, and checks the answer, the text and the flag together.
 */
#include "ui/shared/toolbar_tool_tip_text.h"

#include "platform/resource_module.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::wstring kLong(100, L'x');
// Entry 2 points into kLong's buffer, so kLong has to be defined first.
const StringTemplate kStrings[] = {
    {1, L"Add file(s) to convert"},
    {2, kLong.c_str()},
    {3, L"Open\tCtrl+O"},
    {4, L""},
};
ResourceTable MakeTable() {
    ResourceTable table;
    table.strings = kStrings;
    table.stringCount = 4;
    return table;
}
const ResourceTable kTable = MakeTable();

}  // namespace

// szText holds 80 characters: the 100 of command 2 leave 79 and the terminator.
TEST(ToolbarToolTipText, TheCommandsStringCutAtSeventyNineAndAtATab) {
    SetProgramResources(&kTable);
    struct Case {
        UINT command;
        bool answered;
        std::wstring text;
    } cases[] = {
        {1, true, L"Add file(s) to convert"},
        {2, true, std::wstring(79, L'x')},
        {3, true, L"Open"},
        {4, false, L""},   // an empty string is no string
        {99, false, L""},  // no string: left to others
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        NMTTDISPINFOW info;
        info.hdr.idFrom = c.command;
        info.hdr.code = TTN_GETDISPINFOW;
        EXPECT_EQ(OnToolbarToolTipText(&info.hdr), c.answered);
        EXPECT_EQ(std::wstring(info.szText), c.text);
        EXPECT_EQ((info.uFlags & TTF_DI_SETITEM) != 0, c.answered);
    }
    // Another notification is not a tooltip request.
    NMTTDISPINFOW other;
    // Command 1 has a string, so only the code can cause the refusal.
    other.hdr.idFrom = 1;
    other.hdr.code = 0;
    EXPECT_FALSE(OnToolbarToolTipText(&other.hdr));
    // Later tests in this process must not find these strings.
    SetProgramResources(nullptr);
}
