#pragma once
// Internal to the Qt backend: the pixels behind bitmaps and image lists. UI thread only.

#include "platform/display/win_image_list.h"

#include <QImage>
#include <QPixmap>

namespace qtgdi {

// The bitmap's pixels, or null for a handle that is not a bitmap.
const QImage* BitmapImage(HBITMAP bitmap);
// The icon's pixels, or null for a handle that is not an icon.
const QImage* IconImage(HICON icon);
// A new bitmap or icon holding a copy of the pixels (null for no pixels); freed with DeleteObject
// or DestroyIcon.
HBITMAP MakeBitmap(const QImage& pixels);
HICON MakeIcon(const QImage& pixels);
// The image at the index, or a null pixmap.
QPixmap ImageListImage(HIMAGELIST list, int index);
QSize ImageListSize(HIMAGELIST list);

}  // namespace qtgdi
