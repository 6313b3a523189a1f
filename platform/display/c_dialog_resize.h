#pragma once
// Resizing of dialogs made with CDialogImpl through a static map (DialogResize does the work): the
// class lists its controls with how each follows the dialog's size, calls DlgResize_Init in
// WM_INITDIALOG and chains the map:
//
//   BEGIN_DLGRESIZE_MAP(MyDialog)
//       DLGRESIZE_CONTROL(IDC_LIST, DLSZ_SIZE_X | DLSZ_SIZE_Y)
//       DLGRESIZE_CONTROL(IDOK, DLSZ_MOVE_X | DLSZ_MOVE_Y)
//   END_DLGRESIZE_MAP()
//   BEGIN_MSG_MAP(MyDialog)
//       ...
//       CHAIN_MSG_MAP(CDialogResize<MyDialog>)
//   END_MSG_MAP()
//
// WM_SIZE places the controls; it is left unhandled so the dialog's own map still sees it.
// WM_GETMINMAXINFO gives the minimum track size when asked for. UI thread only.

#include "platform/display/dialog_resize.h"
#include "platform/msg_map.h"
#include "platform/win_user.h"

#include <vector>

constexpr DWORD DLSZ_SIZE_X = DialogResize::SizeX;
constexpr DWORD DLSZ_SIZE_Y = DialogResize::SizeY;
constexpr DWORD DLSZ_MOVE_X = DialogResize::MoveX;
constexpr DWORD DLSZ_MOVE_Y = DialogResize::MoveY;
constexpr DWORD DLSZ_REPAINT = DialogResize::Repaint;
constexpr DWORD DLSZ_CENTER_X = DialogResize::CenterX;

struct _AtlDlgResizeMap {
    int m_nCtlID;
    DWORD m_dwResizeFlags;
};

#define BEGIN_DLGRESIZE_MAP(thisClass)                 \
    static const _AtlDlgResizeMap* GetDlgResizeMap() { \
        static const _AtlDlgResizeMap theMap[] = {
#define DLGRESIZE_CONTROL(id, flags) {(id), (flags)},
#define END_DLGRESIZE_MAP() \
    {-1, 0},                \
    }                       \
    ;                       \
    return theMap;          \
    }

template <class T>
class CDialogResize {
public:
    // With addGripper a size grip sits in the lower right corner; with useMinTrackSize the dialog
    // cannot be made smaller than it is now. forceStyle is added to the dialog's style.
    void DlgResize_Init(bool addGripper = true, bool useMinTrackSize = true, DWORD forceStyle = 0) {
        HWND hwnd = static_cast<T*>(this)->m_hWnd;
        if (forceStyle)
            SetWindowLongPtrW(
                hwnd, GWL_STYLE,
                GetWindowLongPtrW(hwnd, GWL_STYLE) | static_cast<LONG_PTR>(forceStyle));
        std::vector<DialogResize::Entry> entries;
        for (const _AtlDlgResizeMap* m = T::GetDlgResizeMap(); m->m_nCtlID != -1; ++m)
            entries.push_back({m->m_nCtlID, m->m_dwResizeFlags});
        resize_.Init(hwnd, entries, DialogResize::Options{addGripper, useMinTrackSize});
    }
    void DlgResize_UpdateLayout() { resize_.Layout(); }

    BOOL ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD = 0) {
        return resize_.ProcessMessage(uMsg, wParam, lParam, lResult) ? TRUE : FALSE;
    }

private:
    DialogResize resize_;
};
