#include "ui/main/c_encoding_props_dlg.h"

#include "platform/display/win_ctrl.h"
#include "platform/display/win_dialog.h"
#include "platform/win_window.h"

#include <vector>

namespace {

constexpr double kCaptionScale = 1.3;
constexpr int kVideoCaption = 2301;
constexpr int kAudioCaption = 2351;

// Every combo box of the panel, in the order they are laid out.
constexpr int kCombos[] = {2303, 2305, 2316, 2307, 2310, 2312, 2314,
                           2353, 2355, 2358, 2360, 2362, 2364, 2367};

}  // namespace

BOOL CEncodingPropsDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                             LRESULT& lResult, DWORD) {
    switch (uMsg) {
    case WM_INITDIALOG: {
        std::vector<DialogResize::Entry> entries;
        for (int id : kCombos) entries.push_back({id, DialogResize::SizeX});
        resize_.Init(hWnd, entries);
        if (HWND caption = GetDlgItem(hWnd, kVideoCaption))
            videoCaptionFont_.ScaleControlFont(kCaptionScale, caption);
        if (HWND caption = GetDlgItem(hWnd, kAudioCaption))
            audioCaptionFont_.ScaleControlFont(kCaptionScale, caption);
        // Not consumed: the logic is attached next.
        return FALSE;
    }
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) resize_.Layout();
        return FALSE;
    case WM_MOUSEWHEEL:
        // The area around the panel scrolls it.
        if (HWND parent = GetParent(hWnd)) lResult = SendMessageW(parent, uMsg, wParam, lParam);
        return TRUE;
    case WM_COMMAND:
        // A list that takes the focus is brought into view by the same area; the logic still sees
        // the notification.
        if (HIWORD(wParam) == CBN_SETFOCUS)
            if (HWND parent = GetParent(hWnd)) SendMessageW(parent, uMsg, wParam, lParam);
        return FALSE;
    default: return FALSE;
    }
}
