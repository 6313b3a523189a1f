#pragma once
// The command bar: a menu bar as a child window. Each top-level item of the attached menu is a bar
// button; a click opens that item's sub-menu below the button, with the bar as the menu's owner:
// the bar gets WM_INITMENUPOPUP (and passes it on to its parent), and the chosen command reaches
// the parent as WM_COMMAND (id, 0) with lParam 0. Items whose command has an image (LoadImages)
// show it beside their text. Top-level items from the first one with MFT_RIGHTJUSTIFY on sit at
// the bar's right end. Toolbar messages (TB_*) sent to the bar are answered by the toolbar of its
// bar buttons. The menu stays the caller's.
//
// The keyboard: while the bar exists it filters the thread's message loop (the application
// module's). Alt pressed and released alone, or F10, in its top-level window enters the bar: the
// bar takes the focus and shows its first button hot; Left and Right move, Down, Up, Enter or
// Space open the hot menu, whose Left and Right open the neighbours; the underlined letter of a
// button, with Alt anywhere in the window or alone inside the bar, opens its menu; Esc, Alt or
// F10 leave, and the focus goes back. A chosen command leaves too. UI thread only.

#include "platform/display/win_image_list.h"
#include "platform/display/win_menu.h"
#include "platform/display/win_toolbar.h"
#include "platform/message_loop.h"

#include <map>

class CCommandBarCtrl : public CMessageFilter {
public:
    CCommandBarCtrl() = default;
    CCommandBarCtrl(const CCommandBarCtrl&) = delete;
    CCommandBarCtrl& operator=(const CCommandBarCtrl&) = delete;
    // Destroys the bar's window if it is still there, and the images.
    ~CCommandBarCtrl();

    // Null when the parent is not a window or the bar exists already. TBSTYLE_ and CCS_ bits of
    // the style go to the toolbar of the bar buttons.
    HWND Create(HWND parent, const RECT& rect, DWORD style = WS_CHILD | WS_VISIBLE, UINT id = 0);
    // Replaces the bar buttons by the menu's top-level items; FALSE without a window or for a
    // handle that is not a menu.
    BOOL AttachMenu(HMENU menu);
    HMENU GetMenu() const { return menu_; }
    // Takes the images of a toolbar resource and its bitmap of the module (the program's for null):
    // the image of each button becomes the image of the menu items with the button's command.
    // Images loaded before stay unless a command gets a new one. FALSE when the toolbar or its
    // bitmap is missing or the bitmap holds fewer images than the toolbar has buttons.
    BOOL LoadImages(int toolbarId, HINSTANCE module = nullptr);
    // The icon, at the size of the images loaded before (16 x 16 before any), becomes the image of
    // the command's menu items; the icon stays the caller's. FALSE for a handle that is not an
    // icon.
    BOOL AddIcon(HICON icon, UINT command);
    // The image of the command's menu items, or null. The bitmap stays the bar's.
    HBITMAP GetCommandImage(UINT command) const;
    // The toolbar that shows the bar buttons.
    HWND GetToolbar() const { return toolbar_; }
    // Opens the sub-menu of the top-level item at the position, as a click on its button does.
    void OpenMenu(int position);
    // Whether the keyboard is in the bar (Alt or F10), and which bar button is hot (-1: none).
    bool IsInMenuMode() const { return keyboard_; }
    int GetHotPosition() const { return hot_; }

    BOOL PreTranslateMessage(MSG* msg) override;

    HWND m_hWnd = nullptr;

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void ShowImages(HMENU menu, bool show, int depth);
    void PlaceToolbar();
    // Shows the menu at the position until the user chooses, leaves, or moves to a neighbour.
    void TrackMenus(int position, bool fromKeyboard);
    UINT TrackOne(int position, int* side, bool fromKeyboard);
    bool InOurWindow(HWND hwnd) const;
    int ButtonCount() const;
    bool CanOpen(int position) const;
    int Neighbour(int position, int step) const;
    int MnemonicPosition(WPARAM key, LPARAM lParam) const;
    void EnterMenuMode(int position);
    void LeaveMenuMode(bool restoreFocus);
    void SetHot(int position);
    void MenuModeKey(WPARAM key, LPARAM lParam);
    void StopFiltering();

    HWND toolbar_ = nullptr;
    HMENU menu_ = nullptr;
    std::map<UINT, HBITMAP> images_;
    SIZE imageSize_{16, 16};
    bool spacer_ = false;           // a gap before the right-justified buttons
    CMessageLoop* loop_ = nullptr;  // the loop this bar filters
    bool keyboard_ = false;         // the keyboard is in the bar
    bool altAlone_ = false;         // Alt is down and no other key came since
    bool tracking_ = false;         // a menu of the bar is open
    int hot_ = -1;                  // a top-level position
    HWND focusBefore_ = nullptr;
};
