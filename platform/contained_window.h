#pragma once
// A window whose messages go to an object's message map under a given map id, with the messages
// the map leaves passed on to the window's previous procedure. It either creates its window (as a
// superclass of an existing class, such as the system class "Message") or subclasses an existing
// one. At WM_NCDESTROY the previous procedure runs, the subclass is removed when it is still the
// window's current procedure, and m_hWnd becomes null.
//
// The object may be deleted inside one of the window's messages; the message still reaches the
// previous procedure when the map leaves it. Used on the window's own thread only.

#include "platform/msg_map.h"
#include "platform/wnd_proc_thunk.h"

#include <memory>

class CContainedWindow {
public:
    explicit CContainedWindow(CMessageMap* object, DWORD msgMapId = 0);
    // Leaves the window alive; takes the subclass off when it is still the current procedure.
    ~CContainedWindow();
    CContainedWindow(const CContainedWindow&) = delete;
    CContainedWindow& operator=(const CContainedWindow&) = delete;

    // Null on failure (unknown base class, or the window refused to be made).
    HWND Create(const wchar_t* baseClassName, HWND parent, const RECT& rect,
                const wchar_t* windowName, DWORD style, DWORD exStyle = 0, UINT id = 0);
    // False when already attached or the window is not valid.
    BOOL SubclassWindow(HWND hwnd);
    // Puts the previous procedure back. Without force it does so only when the subclass is still
    // the current procedure; otherwise it leaves everything and answers null.
    HWND UnsubclassWindow(BOOL force = FALSE);
    BOOL DestroyWindow();
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    WNDPROC GetWndProc() const { return thunk_.GetWndProc(); }

    HWND m_hWnd = nullptr;
    WNDPROC m_pfnSuperWindowProc = nullptr;
    CMessageMap* m_pObject;
    DWORD m_dwMsgMapID;

private:
    LRESULT Route(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT StartWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    WndProcThunk thunk_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
