#pragma once
// Resizing of dialogs made with CDialogImpl: the class lists its controls with how each follows the
// dialog's size, calls DlgResize_Init in WM_INITDIALOG and chains the map:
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
// UI thread only.

#include "platform/dialog_resize_layout.h"
#include "platform/msg_map.h"

constexpr DWORD DLSZ_SIZE_X = DialogResizeLayout::kSizeX;
constexpr DWORD DLSZ_SIZE_Y = DialogResizeLayout::kSizeY;
constexpr DWORD DLSZ_MOVE_X = DialogResizeLayout::kMoveX;
constexpr DWORD DLSZ_MOVE_Y = DialogResizeLayout::kMoveY;
constexpr DWORD DLSZ_REPAINT = DialogResizeLayout::kRepaint;

struct _AtlDlgResizeMap {
    int m_nCtlID;
    DWORD m_dwResizeFlags;
};

#define BEGIN_DLGRESIZE_MAP(thisClass)                \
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
    // The gripper is not drawn: the desktop's own frame resizes the window. With useMinTrackSize the
    // controls never move below the layout of the template.
    void DlgResize_Init(bool addGripper = true, bool useMinTrackSize = true, DWORD forceStyle = 0) {
        (void)addGripper;
        (void)forceStyle;
        std::vector<DialogResizeLayout::Entry> entries;
        for (const _AtlDlgResizeMap* m = T::GetDlgResizeMap(); m->m_nCtlID != -1; ++m)
            entries.push_back({m->m_nCtlID, m->m_dwResizeFlags});
        layout_.Init(static_cast<T*>(this)->m_hWnd, entries, useMinTrackSize);
    }
    void DlgResize_UpdateLayout(int cx, int cy) { layout_.Apply(cx, cy); }

    BEGIN_MSG_MAP(CDialogResize)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
    END_MSG_MAP()

private:
    LRESULT OnSize(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
        if (wParam != SIZE_MINIMIZED) DlgResize_UpdateLayout(LOWORD(lParam), HIWORD(lParam));
        handled = FALSE;
        return 0;
    }

    DialogResizeLayout layout_;
};
