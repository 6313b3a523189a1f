/*
 * Loads a strip of 16-pixel marker images and attaches it to a list view or detaches it. The
 * bitmap is opened once to read its colour depth, then loaded again as the image list.
 */
#include "playlist/marker_image_list.h"

#include "platform/current_app_module.h"
#include "platform/resource_module.h"
#include "platform/win_image_list.h"
#include "platform/win_list_view.h"

namespace {

constexpr int kImageSize = 16;

HIMAGELIST LoadFrom(HINSTANCE module, int bitmapId) {
    HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(bitmapId));
    if (!bitmap) return nullptr;
    BITMAP header;
    const bool read = GetObjectW(bitmap, sizeof header, &header) != 0;
    DeleteObject(bitmap);
    if (!read || header.bmBitsPixel <= 4) return nullptr;
    // A 32-bit bitmap brings its own alpha and gets no mask colour; for the others CLR_DEFAULT
    // makes the colour of the top left pixel transparent.
    return ImageList_LoadImageW(module, MAKEINTRESOURCEW(bitmapId), kImageSize, 1,
                                header.bmBitsPixel == 32 ? CLR_NONE : CLR_DEFAULT, IMAGE_BITMAP,
                                LR_CREATEDIBSECTION | LR_DEFAULTSIZE);
}

}  // namespace

HIMAGELIST LoadMarkerImageList(int bitmapId) {
    // A language bitmap that exists but has too few colours also falls through to the program's
    // own.
    if (HINSTANCE language = GetResourceInstance())
        if (HIMAGELIST list = LoadFrom(language, bitmapId)) return list;
    return LoadFrom(nullptr, bitmapId);
}

void ShowMarkerImages(HWND listView, HIMAGELIST images) {
    if (images) SendMessageW(listView, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
}

void HideMarkerImages(HWND listView, HIMAGELIST images) {
    if (!images || !IsWindow(listView)) return;
    if (reinterpret_cast<HIMAGELIST>(SendMessageW(listView, LVM_GETIMAGELIST, LVSIL_SMALL, 0)) == images)
        SendMessageW(listView, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
}
