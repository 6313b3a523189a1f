#pragma once
// A static control turned into a status line: the text set on it is kept here and drawn
// right-aligned and vertically centred on the button face over a shadow line along the bottom;
// the control itself keeps its old text. Main thread.

#include "platform/contained_window.h"
#include "platform/msg_map.h"
#include "ui/shared/c_buffered_paint_impl_ex.h"

#include <string>

class CStatusStatic final : public CMessageMap, public CBufferedPaintImplEx<CStatusStatic> {
public:
    // False when the control cannot be subclassed; it then keeps its standard behaviour.
    bool SubclassWindow(HWND control);
    const std::wstring& GetText() const { return text_; }

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    // Draws the status line into the rectangle.
    void DoPaint(HDC dc, RECT& r);

private:
    CContainedWindow window_{this};
    std::wstring text_;
};
