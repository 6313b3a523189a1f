#pragma once
// A dialog whose messages go to an object's message map: the dialog template is the class's IDD,
// taken from the application module's resource module (app_module.h). ProcessWindowMessage
// answers whether the map handled the message; the result goes back as the dialog's answer.
// OnFinalMessage runs after the window's last message, when the object may delete itself.
// UI thread only.

#include "platform/current_app_module.h"
#include "platform/display/win_dialog.h"
#include "platform/msg_map.h"

class CDialogImplBase : public CMessageMap {
public:
    virtual ~CDialogImplBase();
    virtual void OnFinalMessage(HWND hwnd);
    BOOL EndDialog(INT_PTR result) { return ::EndDialog(m_hWnd, result); }
    BOOL DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

    HWND m_hWnd = nullptr;

protected:
    // -1 when the template is missing.
    INT_PTR RunModal(int id, HWND parent, LPARAM param);
    // Null when the template is missing or the dialog refused to be made.
    HWND CreateModeless(int id, HWND parent, LPARAM param);

private:
    static INT_PTR DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

template <class T>
class CDialogImpl : public CDialogImplBase {
public:
    INT_PTR DoModal(HWND parent = nullptr, LPARAM param = 0) {
        return RunModal(T::IDD, parent, param);
    }
    HWND Create(HWND parent, LPARAM param = 0) { return CreateModeless(T::IDD, parent, param); }
};
