/*
 * Loads a strip of marker images, trying the language module before the null module, and lends it
 * to the list view as its small image list while the object lives.
 */
#include "ui/track_list/marker_images.h"

#include "platform/current_app_module.h"
#include "platform/display/win_image_list.h"
#include "platform/display/win_list_view.h"
#include "platform/resource_module.h"

namespace {

constexpr int kImageSize = 16;

HIMAGELIST LoadFrom(HINSTANCE module, int bitmapId) {
    HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(bitmapId));
    if (!bitmap) return nullptr;
    BITMAP header;
    const bool read = GetObjectW(bitmap, sizeof header, &header) != 0;
    DeleteObject(bitmap);
    if (!read || header.bmBitsPixel <= 4) return nullptr;
    // 32-bit images bring their own alpha, so no mask colour is used; others take the first
    // pixel's colour as transparent.
    return ImageList_LoadImageW(module, MAKEINTRESOURCEW(bitmapId), kImageSize, 1,
                                header.bmBitsPixel == 32 ? CLR_NONE : CLR_DEFAULT, IMAGE_BITMAP,
                                LR_CREATEDIBSECTION | LR_DEFAULTSIZE);
}

}  // namespace

MarkerImages::MarkerImages(HWND listView, int bitmapId) : list_(listView) {
    if (HINSTANCE language = GetResourceInstance()) images_ = LoadFrom(language, bitmapId);
    if (!images_) images_ = LoadFrom(nullptr, bitmapId);
    if (!images_ || !IsWindow(list_)) return;
    // Without LVS_SHAREIMAGELISTS the control destroys the list along with itself, and the
    // destructor must not do it again. The style is read now because the window may be gone by
    // then.
    controlDestroysThem_ = !(GetWindowLongPtrW(list_, GWL_STYLE) & LVS_SHAREIMAGELISTS);
    SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
}

MarkerImages::~MarkerImages() {
    if (!images_) return;
    if (IsWindow(list_)) {
        // Only this object's own list is taken off the control; one set later by other code stays.
        if (reinterpret_cast<HIMAGELIST>(SendMessageW(list_, LVM_GETIMAGELIST, LVSIL_SMALL, 0)) ==
            images_)
            SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    } else if (controlDestroysThem_) {
        return;
    }
    ImageList_Destroy(images_);
}
