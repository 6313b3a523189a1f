/*
 * Makes a toolbar window from a toolbar resource and fits windows into a rebar as bands, working
 * through messages to the controls. The two functions can follow one another: the band takes its
 * size from the button count and the last button's rectangle, which the window reports once its
 * buttons are in place. A window that reports no buttons is measured by its window rectangle.
 */
#include "platform/display/simple_bars.h"

#include "platform/display/win_image_list.h"
#include "platform/resource_module.h"

#include <vector>

namespace {

constexpr int kSeparatorWidth = 8;
constexpr UINT kFirstBandId = 60160;

}  // namespace

HWND CreateSimpleToolBarCtrl(HWND parent, int resourceId, DWORD style, UINT id, HINSTANCE module) {
    const ToolbarTemplate* resource = FindToolbarTemplate(module, resourceId);
    if (!resource || !IsWindow(parent)) return nullptr;
    HWND toolbar = CreateWindowExW(0, TOOLBARCLASSNAME, L"", style, 0, 0, 100, 100, parent,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr,
                                   nullptr);
    if (!toolbar) return nullptr;
    // A toolbar must know the size of the button structure before buttons are added.
    SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    if (HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(resourceId))) {
        // The image size goes first, because the toolbar cuts the bitmap into images by it.
        SendMessageW(toolbar, TB_SETBITMAPSIZE, 0,
                     MAKELONG(static_cast<WORD>(resource->imageWidth),
                              static_cast<WORD>(resource->imageHeight)));
        TBADDBITMAP added;
        added.nID = reinterpret_cast<UINT_PTR>(bitmap);
        SendMessageW(toolbar, TB_ADDBITMAP, 0, reinterpret_cast<LPARAM>(&added));
        DeleteObject(bitmap);
    }
    std::vector<TBBUTTON> buttons(static_cast<std::size_t>(resource->itemCount));
    // Counts just the real buttons, since separators have no image in the bitmap: the items 101,
    // 0, 102 get image 0, a gap and image 1. For a separator, iBitmap holds its width instead.
    int image = 0;
    for (int i = 0; i < resource->itemCount; ++i) {
        TBBUTTON& button = buttons[static_cast<std::size_t>(i)];
        if (resource->items[i] == 0) {
            button.fsStyle = TBSTYLE_SEP;
            button.iBitmap = kSeparatorWidth;
            continue;
        }
        button.idCommand = resource->items[i];
        button.iBitmap = image++;
        button.fsState = TBSTATE_ENABLED;
        button.fsStyle = TBSTYLE_BUTTON;
    }
    SendMessageW(toolbar, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    return toolbar;
}

BOOL AddSimpleReBarBand(HWND rebar, HWND window) {
    if (!IsWindow(rebar) || !IsWindow(window)) return FALSE;
    REBARBANDINFOW band;
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_ID | RBBIM_IDEALSIZE |
                 RBBIM_SIZE;
    band.fStyle = RBBS_CHILDEDGE;
    band.hwndChild = window;
    // The count is read before the insertion, so the first band gets 60160 and the next 60161.
    band.wID = kFirstBandId + static_cast<UINT>(SendMessageW(rebar, RB_GETBANDCOUNT, 0, 0));
    const LRESULT buttons = SendMessageW(window, TB_BUTTONCOUNT, 0, 0);
    RECT last{};
    if (buttons > 0 && SendMessageW(window, TB_GETITEMRECT, static_cast<WPARAM>(buttons - 1),
                                    reinterpret_cast<LPARAM>(&last))) {
        band.fStyle |= RBBS_USECHEVRON;
        // The right edge of the last button spans the whole row: a last button from x 69 to 92 and
        // y 0 to 22 gives a minimum of 92 by 22.
        band.cxMinChild = static_cast<UINT>(last.right);
        band.cyMinChild = static_cast<UINT>(last.bottom - last.top);
    } else {
        RECT own{};
        GetWindowRect(window, &own);
        band.cxMinChild = static_cast<UINT>(own.right - own.left);
        band.cyMinChild = static_cast<UINT>(own.bottom - own.top);
    }
    band.cxIdeal = band.cxMinChild;
    band.cx = band.cxMinChild;
    // The index -1 appends the band after the existing ones.
    if (!SendMessageW(rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1),
                      reinterpret_cast<LPARAM>(&band)))
        return FALSE;
    // The present style is read first so that its other bits survive. This follows the insertion,
    // so a refused band leaves the window's style as it was.
    const LRESULT extended = SendMessageW(window, TB_GETEXTENDEDSTYLE, 0, 0);
    SendMessageW(window, TB_SETEXTENDEDSTYLE, 0, extended | TBSTYLE_EX_HIDECLIPPEDBUTTONS);
    return TRUE;
}
