/*
 * Ties dialog windows made from templates to C++ objects. RunModal and CreateModeless leave the
 * object in a thread-local slot; the first message that reaches DialogProc for an unknown window
 * takes it from there and enters the pair in a map. Later messages find the object through that
 * map, until WM_NCDESTROY removes the entry.
 */
#include "platform/display/dialog_impl.h"

#include <map>

namespace {

// The dialog objects by window, and the one whose window is being made on this thread.
std::map<HWND, CDialogImplBase*>& Objects() {
    static std::map<HWND, CDialogImplBase*> objects;
    return objects;
}
thread_local CDialogImplBase* t_creating = nullptr;

// Messages whose answer is the procedure's own value rather than DWLP_MSGRESULT.
bool DirectAnswer(UINT msg) { return msg == WM_INITDIALOG || (msg >= 0x0132 && msg <= 0x0138); }

}  // namespace

CDialogImplBase::~CDialogImplBase() {
    if (m_hWnd) Objects().erase(m_hWnd);
}

void CDialogImplBase::OnFinalMessage(HWND) {}

INT_PTR CDialogImplBase::RunModal(int id, HWND parent, LPARAM param) {
    // Saved and put back, so a nested creation leaves the slot as it found it, even if no message
    // claimed it.
    CDialogImplBase* outer = t_creating;
    t_creating = this;
    INT_PTR result = DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(id), parent,
                                     DialogProc, param);
    t_creating = outer;
    return result;
}

HWND CDialogImplBase::CreateModeless(int id, HWND parent, LPARAM param) {
    CDialogImplBase* outer = t_creating;
    t_creating = this;
    HWND hwnd = CreateDialogParamW(GetResourceInstance(), MAKEINTRESOURCEW(id), parent, DialogProc,
                                   param);
    t_creating = outer;
    return hwnd;
}

INT_PTR CDialogImplBase::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = Objects().find(hwnd);
    CDialogImplBase* self = it == Objects().end() ? nullptr : it->second;
    if (!self && t_creating) {
        self = t_creating;
        // Emptied at once, so that another dialog window whose messages arrive during this one's
        // WM_INITDIALOG is not bound to the same object.
        t_creating = nullptr;
        self->m_hWnd = hwnd;
        Objects()[hwnd] = self;
    }
    if (!self) return FALSE;
    LRESULT result = 0;
    BOOL handled = self->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0);
    if (msg == WM_NCDESTROY) {
        // The entry and m_hWnd go first, since self may no longer exist after OnFinalMessage.
        Objects().erase(hwnd);
        self->m_hWnd = nullptr;
        self->OnFinalMessage(hwnd);  // may delete self
        return FALSE;
    }
    if (!handled) return FALSE;
    if (DirectAnswer(msg)) return static_cast<INT_PTR>(result);
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}
