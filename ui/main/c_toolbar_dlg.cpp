/*
 * Builds the bars when the dialog starts, in an order that matters: the rebar first, as the
 * toolbar's parent, then the command bar and the toolbar with its images, then the bands that hold
 * them, and last their registration with IZoUiUpdate. A bar that could not be made is left out and
 * the others go on. After that the dialog only relays: commands go to its parent, size changes to
 * the rebar, and tooltip requests to OnToolbarToolTipText.
 */
#include "ui/main/c_toolbar_dlg.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_ui_update.h"
#include "platform/current_app_module.h"
#include "platform/display/simple_bars.h"
#include "platform/display/win_menu.h"
#include "platform/display/win_window_display.h"
#include "platform/win_window.h"
#include "ui/shared/dispatch_tools.h"
#include "ui/shared/toolbar_tool_tip_text.h"

namespace {

// The toolbar resource lists "Convert checked tracks" at this index; the bar leaves it out, since
// both convert commands convert every track.
constexpr int kConvertCheckedIndex = 4;
constexpr WPARAM kSizeRestored = 0;
// CCS_NORESIZE and CCS_NOPARENTALIGN keep the bars from sizing and placing themselves against
// their parent, which is left to the rebar's bands.
constexpr DWORD kBarStyles = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                             CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN | TBSTYLE_FLAT;

}  // namespace

CToolbarDlg::~CToolbarDlg() {
    // A toolbar does not destroy the image lists it is given, so they are freed here.
    for (HIMAGELIST list : {hotImages_, pressedImages_, disabledImages_})
        if (list) ImageList_Destroy(list);
}

void CToolbarDlg::LoadStripImageList(HIMAGELIST& slot, int bitmapId, int count) {
    if (slot) ImageList_Destroy(slot);
    // Cleared at once, so the early return below cannot leave a destroyed list in the slot.
    slot = nullptr;
    HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(bitmapId));
    BITMAP header;
    // GetObjectW gives 0 for a null bitmap too, so this one flag also covers a failed load. The
    // bitmap is needed only for its header.
    const bool read = GetObjectW(bitmap, sizeof header, &header) != 0;
    if (bitmap) DeleteObject(bitmap);
    // The test of count also guards the division below: a strip 240 pixels wide for 10 buttons
    // gives images 24 wide, and a count of 0 would divide by zero.
    if (!read || header.bmBitsPixel <= 4 || count <= 0) return;
    // A 32-bit strip carries its transparency in its alpha; others take the corner colour as mask.
    slot = ImageList_LoadImageW(nullptr, MAKEINTRESOURCEW(bitmapId), header.bmWidth / count, 0,
                                header.bmBitsPixel == 32 ? CLR_NONE : CLR_DEFAULT, IMAGE_BITMAP,
                                LR_CREATEDIBSECTION);
}

void CToolbarDlg::LockRebarBands() {
    for (int i = static_cast<int>(SendMessageW(rebar_, RB_GETBANDCOUNT, 0, 0)) - 1; i >= 0; --i) {
        REBARBANDINFOW band;
        band.fMask = RBBIM_STYLE;
        if (!SendMessageW(rebar_, RB_GETBANDINFOW, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(&band)))
            continue;
        band.fStyle |= RBBS_NOGRIPPER;
        SendMessageW(rebar_, RB_SETBANDINFOW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&band));
    }
}

void CToolbarDlg::OnInitDialog() {
    // The rebar is a part of the dialog for Tab, which reaches the main toolbar through it: the
    // toolbar's commands (Add, Remove, Convert) are the keyboard's too.
    rebar_ = CreateWindowExW(
        WS_EX_CONTROLPARENT, REBARCLASSNAME, L"",
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_VARHEIGHT | CCS_NODIVIDER,
        0, 0, 100, 100, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kRebarId)), nullptr,
        nullptr);
    HMENU menu = GetMenu(GetComponent<IZoBaseProgramStuff>()->GetMainWindow());
    if (commandBar_.Create(m_hWnd, RECT{0, 0, 100, 24}, kBarStyles | TBSTYLE_LIST, kMenuBarId)) {
        commandBar_.AttachMenu(menu);
        commandBar_.LoadImages(kMenuImagesResource, GetResourceInstance());
        CDispatchTools(GetProgramMgr()).AddProductIconsToCommandBar(commandBar_);
    }
    if (rebar_) {
        toolBar_ = CreateSimpleToolBarCtrl(rebar_, kToolBarResource,
                                           kBarStyles | TBSTYLE_TOOLTIPS | WS_TABSTOP, kToolBarId,
                                           GetResourceInstance());
    }
    if (toolBar_) {
        // Counted while the toolbar still has every button of its resource, because the count sets
        // the width of one image. Taken after the deletion below, a 240-pixel strip for 10 buttons
        // would be cut at 240 / 9 = 26 pixels instead of 24.
        const int count = static_cast<int>(SendMessageW(toolBar_, TB_BUTTONCOUNT, 0, 0));
        LoadStripImageList(hotImages_, kHotImages, count);
        LoadStripImageList(pressedImages_, kPressedImages, count);
        LoadStripImageList(disabledImages_, kDisabledImages, count);
        if (hotImages_)
            SendMessageW(toolBar_, TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(hotImages_));
        if (pressedImages_)
            SendMessageW(toolBar_, TB_SETPRESSEDIMAGELIST, 0,
                         reinterpret_cast<LPARAM>(pressedImages_));
        if (disabledImages_)
            SendMessageW(toolBar_, TB_SETDISABLEDIMAGELIST, 0,
                         reinterpret_cast<LPARAM>(disabledImages_));
        // The index is zero-based, so this removes the fifth button and those after it move down
        // by one. They keep their own image indexes, so the lists need no change.
        SendMessageW(toolBar_, TB_DELETEBUTTON, kConvertCheckedIndex, 0);
    }
    if (rebar_) {
        // The order of these calls is the order of the bands: toolbar first, command bar second.
        if (toolBar_) AddSimpleReBarBand(rebar_, toolBar_);
        if (commandBar_.m_hWnd) AddSimpleReBarBand(rebar_, commandBar_.m_hWnd);
        LockRebarBands();
    }

    auto update = GetComponent<IZoUiUpdate>();
    if (toolBar_) update->AddToolBar(toolBar_);
    if (commandBar_.m_hWnd) update->HookWindow(commandBar_.m_hWnd);
    // Comes after both registrations, so that one update can reach both bars.
    update->UpdateNow(true);
}

BOOL CToolbarDlg::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                       LRESULT& lResult, DWORD) {
    switch (uMsg) {
    case WM_INITDIALOG: OnInitDialog(); return FALSE;
    case WM_COMMAND:
        // Menu picks and button clicks have 0 here; accelerators and other control notifications
        // do not and are left unhandled.
        if (HIWORD(wParam) != 0) return FALSE;
        // Whatever the sender gave as lParam, the main dialog gets the bare command.
        PostMessageW(GetParent(m_hWnd), WM_COMMAND, LOWORD(wParam), 0);
        lResult = 0;
        return TRUE;
    case WM_SIZE:
        // Nothing to arrange while the dialog is minimized or the rebar is hidden.
        if (wParam != SIZE_MINIMIZED && rebar_ && IsWindowVisible(rebar_)) {
            // A rebar takes its width from its parent when it gets WM_SIZE, so no size is passed
            // along.
            SendMessageW(rebar_, WM_SIZE, kSizeRestored, 0);
            InvalidateRect(rebar_, nullptr, TRUE);
        }
        return FALSE;
    case WM_NOTIFY:
        // Other notifications stay unhandled.
        if (reinterpret_cast<NMHDR*>(lParam)->code != TTN_GETDISPINFOW) return FALSE;
        lResult = 0;
        return OnToolbarToolTipText(reinterpret_cast<NMHDR*>(lParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}
