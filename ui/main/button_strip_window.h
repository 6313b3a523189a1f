#pragma once
// A row of push buttons in a window of its own, serving as the main window's tool bar and as its
// menu bar. A command button reports its command to the strip's parent as WM_COMMAND (id, 0) with
// the strip as lParam; a menu button opens its pop-up menu below itself and reports the chosen
// command the same way. The strip answers the tool-bar messages the command-state component sends
// (enable, check) and those its owner uses (count, delete, ideal width). Main thread.

#include "platform/win_types.h"

#include <string>
#include <vector>

// Tool-bar messages, with the values the command-state component sends.
inline constexpr UINT TB_ENABLEBUTTON = 0x0401;
inline constexpr UINT TB_CHECKBUTTON = 0x0402;
inline constexpr UINT TB_ISBUTTONENABLED = 0x0409;
inline constexpr UINT TB_ISBUTTONCHECKED = 0x040A;
inline constexpr UINT TB_DELETEBUTTON = 0x0416;
inline constexpr UINT TB_BUTTONCOUNT = 0x0418;
inline constexpr UINT TB_COMMANDTOINDEX = 0x0419;
// Private: the strip's width with all its buttons (the band's ideal width).
inline constexpr UINT TB_GETIDEALWIDTH = 0x0464;

struct StripButton {
    UINT command = 0;         // reported when clicked; 0 for a menu button
    std::wstring text;
    HMENU dropDown = nullptr; // a menu button's pop-up, not owned
};

class ButtonStripWindow {
public:
    static constexpr const wchar_t* kClassName = L"ReelsmithButtonStrip";
    static constexpr int kButtonHeight = 26;

    // A visible child strip at (x, y) with the buttons in order; null when it cannot be made.
    static HWND Create(HWND parent, UINT id, int x, int y, const std::vector<StripButton>& buttons);
    // One menu button per pop-up of the menu, titled with its text.
    static std::vector<StripButton> MenuButtons(HMENU menu);

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};
