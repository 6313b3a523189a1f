// Bitmaps, icons and image lists loaded from the compiled resources.

#include "platform/display/image_list_qt.h"
#include "platform/resource_module.h"
#include "platform/win_error.h"

#include <cstring>

namespace {

// Only numeric names exist in the compiled resources.
bool IsId(const wchar_t* name) { return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF; }

// Copies the pixels, which the callers have checked for null. Template rows follow each other
// without padding, 4 bytes a pixel: at width 16, row 2 starts at pixel 32.
QImage ImageOf(const ImageTemplate& image) {
    QImage pixels(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(pixels.scanLine(y), image.pixels + static_cast<std::size_t>(y) * image.width,
                    static_cast<std::size_t>(image.width) * 4);
    return pixels;
}

QImage Scaled(const QImage& pixels, int cx, int cy) {
    // If either size is zero or negative, the image keeps its own size in both directions.
    if (cx <= 0 || cy <= 0 || (pixels.width() == cx && pixels.height() == cy)) return pixels;
    return pixels.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

const ImageTemplate* BitmapResource(HINSTANCE module, const wchar_t* name) {
    const BitmapTemplate* found = IsId(name) ? FindBitmapTemplate(module, ResourceId(name))
                                             : nullptr;
    // A template without an image or pixels counts as not found, so callers have a single null to
    // test.
    return found && found->image && found->image->pixels ? found->image : nullptr;
}

// The exact size, else the smallest larger one, else the largest.
const ImageTemplate* IconImageFor(const IconTemplate& icon, int cx, int cy) {
    // With square images of 16, 32 and 48, a request for 24 takes 16 first, replaces it with 32 as
    // the first large enough, and keeps 32 because 48 is wider. A request for 64 climbs to 48. No
    // images gives null.
    const ImageTemplate* best = nullptr;
    for (int i = 0; i < icon.imageCount; ++i) {
        const ImageTemplate& image = icon.images[i];
        if (image.width == cx && image.height == cy) return &image;
        const bool larger = image.width >= cx && image.height >= cy;
        if (!best) {
            best = &image;
        } else if (larger) {
            const bool bestLarger = best->width >= cx && best->height >= cy;
            if (!bestLarger || image.width < best->width) best = &image;
        } else if (best->width < cx && image.width > best->width) {
            best = &image;
        }
    }
    return best;
}

// Sets the error code and returns null in one step, so a failing load can return this call
// directly.
HANDLE NotFound() {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

}  // namespace

HBITMAP LoadBitmapW(HINSTANCE module, const wchar_t* name) {
    // The zero sizes make Scaled keep the bitmap's own size.
    return static_cast<HBITMAP>(LoadImageW(module, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

HANDLE LoadImageW(HINSTANCE module, const wchar_t* name, UINT type, int cx, int cy, UINT flags) {
    if (type == IMAGE_BITMAP) {
        const ImageTemplate* image = BitmapResource(module, name);
        if (!image) return NotFound();
        return qtgdi::MakeBitmap(Scaled(ImageOf(*image), cx, cy));
    }
    if (type != IMAGE_ICON) return NotFound();
    const IconTemplate* icon = IsId(name) ? FindIconTemplate(module, ResourceId(name)) : nullptr;
    if (!icon || icon->imageCount <= 0 || !icon->images) return NotFound();
    // Width and height are settled separately: a missing one becomes the default icon size if the
    // flag asks for it, else that of the first image. Both are positive before the search unless
    // the first image itself is empty.
    if (cx <= 0) cx = (flags & LR_DEFAULTSIZE) ? kLargeIconSize : icon->images[0].width;
    if (cy <= 0) cy = (flags & LR_DEFAULTSIZE) ? kLargeIconSize : icon->images[0].height;
    const ImageTemplate* image = IconImageFor(*icon, cx, cy);
    if (!image || !image->pixels) return NotFound();
    // The chosen image may be of another size, so it is stretched to the one asked for.
    return qtgdi::MakeIcon(Scaled(ImageOf(*image), cx, cy));
}

HIMAGELIST ImageList_LoadImageW(HINSTANCE module, const wchar_t* name, int cx, int grow,
                                COLORREF mask, UINT type, UINT) {
    if (type != IMAGE_BITMAP) return static_cast<HIMAGELIST>(NotFound());
    const ImageTemplate* image = BitmapResource(module, name);
    if (!image) return static_cast<HIMAGELIST>(NotFound());
    // Keeps the division below away from zero and its result at 1 or more: a strip 64 wide with cx
    // 16 holds 4 images. This failure sets no error code.
    if (cx <= 0 || cx > image->width) return nullptr;
    QImage pixels = ImageOf(*image);
    // The list functions take a bitmap handle, so a temporary one is made. They copy its pixels,
    // so it is deleted below whether or not adding worked.
    HBITMAP bitmap = qtgdi::MakeBitmap(pixels);
    HIMAGELIST list = ImageList_Create(cx, image->height,
                                       ILC_COLOR32 | (mask == CLR_NONE ? 0 : ILC_MASK),
                                       image->width / cx, grow);
    int first = -1;
    if (mask == CLR_NONE) {
        first = ImageList_Add(list, bitmap, nullptr);
    } else {
        const QRgb corner = pixels.pixel(0, 0);
        // CLR_DEFAULT stands for the colour of the top left pixel, so the strip's background
        // becomes transparent.
        if (mask == CLR_DEFAULT)
            mask = RGB(static_cast<BYTE>(qRed(corner)), static_cast<BYTE>(qGreen(corner)),
                       static_cast<BYTE>(qBlue(corner)));
        first = ImageList_AddMasked(list, bitmap, mask);
    }
    DeleteObject(bitmap);
    // Nothing was added, so the list is given back here rather than leaked.
    if (first < 0) {
        ImageList_Destroy(list);
        return nullptr;
    }
    return list;
}
