// Image lists: equal-sized images kept as pixmaps, handed out by index.

#include "platform/display/image_list_qt.h"

#include <QPainter>

#include <map>
#include <memory>
#include <vector>

namespace {

// cx and cy are positive and fixed at creation, and AppendStrip gives each stored image exactly
// that size in ARGB32. Transparency lives in the alpha channel; there is no separate mask image.
struct ImageList {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    std::vector<QImage> images;  // images, not pixmaps: they are made without a display too
};

// Handles name entries in this table, so a destroyed list is detected rather than read.
std::map<HIMAGELIST, std::unique_ptr<ImageList>>& Lists() {
    static std::map<HIMAGELIST, std::unique_ptr<ImageList>> lists;
    return lists;
}

// The handle serves as a map key and is not dereferenced, so an unknown one gives null. The
// pointer holds until the list is destroyed.
ImageList* Find(HIMAGELIST list) {
    auto it = Lists().find(list);
    return it == Lists().end() ? nullptr : it->second.get();
}

// Cuts an ARGB32 strip into images of the list's size, appended; the index of the first, or -1 for
// a strip narrower than one image.
int AppendStrip(ImageList& list, const QImage& strip) {
    if (strip.width() < list.cx) return -1;
    int first = static_cast<int>(list.images.size());
    // Columns left over at the right are dropped: with cx 16, a strip 40 wide gives images from x
    // 0 and 16, and the last 8 columns are ignored.
    for (int x = 0; x + list.cx <= strip.width(); x += list.cx) {
        QImage one(list.cx, list.cy, QImage::Format_ARGB32);
        // A new QImage has undefined contents, and a strip lower than cy covers just the top rows,
        // so the rest must be cleared first.
        one.fill(Qt::transparent);
        QPainter painter(&one);
        // Source mode copies alpha as it is instead of blending it.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, strip, x, 0, list.cx, std::min(list.cy, strip.height()));
        // The painter must let go of the image before it is moved into the list.
        painter.end();
        list.images.push_back(std::move(one));
    }
    return first;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int) {
    if (cx <= 0 || cy <= 0) return nullptr;
    auto list = std::make_unique<ImageList>();
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    // This reserves room and adds no images, so the count starts at 0. A negative value would turn
    // into a huge size without the max.
    list->images.reserve(static_cast<std::size_t>(std::max(initial, 0)));
    // The handle is the object's address, taken before the move. Moving the unique_ptr leaves the
    // object where it is, so the address stays right.
    auto handle = reinterpret_cast<HIMAGELIST>(list.get());
    Lists()[handle] = std::move(list);
    return handle;
}

BOOL ImageList_Destroy(HIMAGELIST list) { return Lists().erase(list) ? TRUE : FALSE; }

int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask) {
    ImageList* list = Find(handle);
    const QImage* pixels = qtgdi::BitmapImage(image);
    if (!list || !pixels) return -1;
    QImage strip = pixels->convertToFormat(QImage::Format_ARGB32);
    // Without ILC_COLOR32 the source's alpha is ignored and each pixel made opaque. This has to
    // come before the mask, or masked pixels would turn opaque again.
    if (!(list->flags & ILC_COLOR32)) {
        for (int y = 0; y < strip.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
            for (int x = 0; x < strip.width(); ++x) row[x] |= 0xFF000000u;
        }
    }
    const QImage* maskPixels = (list->flags & ILC_MASK) ? qtgdi::BitmapImage(mask) : nullptr;
    if (maskPixels) {
        // A non-zero mask pixel makes the image pixel transparent. Pixels beyond a smaller mask
        // keep their value.
        for (int y = 0; y < std::min(strip.height(), maskPixels->height()); ++y) {
            auto* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
            for (int x = 0; x < std::min(strip.width(), maskPixels->width()); ++x)
                if (maskPixels->pixelIndex(x, y)) row[x] = 0;
        }
    }
    return AppendStrip(*list, strip);
}

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF mask) {
    ImageList* list = Find(handle);
    const QImage* pixels = qtgdi::BitmapImage(image);
    if (!list || !pixels) return -1;
    QImage strip = pixels->convertToFormat(QImage::Format_ARGB32);
    // COLORREF holds red in its low byte, QRgb blue: 0x00FF8000 is red 0, green 0x80, blue 0xFF
    // and becomes 0xFF0080FF.
    const QRgb transparent = qRgb(mask & 0xFF, (mask >> 8) & 0xFF, (mask >> 16) & 0xFF);
    for (int y = 0; y < strip.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            row[x] = (row[x] & 0x00FFFFFFu) == (transparent & 0x00FFFFFFu) ? 0
                                                                           : (row[x] | 0xFF000000u);
    }
    // Alpha now carries the mask, so the list keeps it whatever its flags.
    return AppendStrip(*list, strip);
}

int ImageList_GetImageCount(HIMAGELIST handle) {
    ImageList* list = Find(handle);
    // -1 tells an unknown handle from an empty list, which gives 0.
    return list ? static_cast<int>(list->images.size()) : -1;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
    ImageList* list = Find(handle);
    if (!list) return FALSE;
    if (cx) *cx = list->cx;
    if (cy) *cy = list->cy;
    return TRUE;
}

namespace qtgdi {

QPixmap ImageListImage(HIMAGELIST handle, int index) {
    ImageList* list = Find(handle);
    if (!list || index < 0 || index >= static_cast<int>(list->images.size())) return QPixmap();
    return QPixmap::fromImage(list->images[static_cast<std::size_t>(index)]);
}

QSize ImageListSize(HIMAGELIST handle) {
    ImageList* list = Find(handle);
    return list ? QSize(list->cx, list->cy) : QSize();
}

}  // namespace qtgdi
