#pragma once
// The scrollable area of the encoding settings (upper pane of the right column): a child window
// that holds the settings panel (dialog 215, driven by its own EncodingPropsLogic) as its single
// client. The client sits at the origin and is stretched to at least the visible area; when the
// area is smaller than the panel as made, its scroll bars and the mouse wheel (with Shift:
// sideways) scroll it, and a list of the panel that takes the focus is scrolled into view.
// Notifications of the client go on to the area's parent. Main thread.

#include "platform/contained_window.h"
#include "platform/msg_map.h"
#include "ui/encoding/encoding_props_logic.h"
#include "ui/main/main_window_dialogs.h"

class IZoQueryInterface;

class CPropertiesArea final : public CMessageMap {
public:
    // dialogs makes the panel's dialog and outlives the area.
    CPropertiesArea(IZoQueryInterface* registry, const MainWindowDialogs& dialogs);
    CPropertiesArea(const CPropertiesArea&) = delete;
    CPropertiesArea& operator=(const CPropertiesArea&) = delete;

    // The area's window over rect (parent's client coordinates), with the panel made inside it;
    // null when the window cannot be made. A window that is still alive is answered again.
    HWND Create(HWND parent, const RECT& rect);
    HWND GetWindow() const { return window_.m_hWnd; }
    // The panel's dialog, null when no dialog could be made.
    HWND GetClient() const { return client_; }
    EncodingPropsLogic& Logic() { return logic_; }
    // Where the panel is scrolled to (pixels from its top-left corner).
    POINT GetScrollOffset() const { return offset_; }

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;

private:
    void CreateClient(HWND area);
    void LayOutClient();
    void ScrollBy(int dx, int dy);
    // The least scroll that shows the whole control (its top-left corner where it is the larger).
    void ScrollIntoView(HWND control);
    void OnScroll(int bar, WPARAM wParam);
    void OnWheel(int delta, bool sideways);

    IZoQueryInterface* registry_;
    const MainWindowDialogs& dialogs_;
    EncodingPropsLogic logic_;
    CContainedWindow window_{this};
    HWND client_ = nullptr;
    SIZE range_{};       // the panel's size as made
    POINT offset_{};     // scroll position
    int wheelRest_ = 0;  // wheel movement not yet a whole pixel, in 1/120 pixels
};
