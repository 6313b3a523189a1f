#pragma once
// Internal to the Qt backend: the pixels behind bitmaps and image lists. UI thread only.

#include "platform/win_image_list.h"

#include <QImage>
#include <QPixmap>

namespace qtgdi {

// The bitmap's pixels, or null for a handle that is not a bitmap.
const QImage* BitmapImage(HBITMAP bitmap);
// The image at the index, or a null pixmap.
QPixmap ImageListImage(HIMAGELIST list, int index);
QSize ImageListSize(HIMAGELIST list);

}  // namespace qtgdi
