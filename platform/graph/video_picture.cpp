/*
 * Finds the picture header in a format block and, as a separate step, judges its size.
 */
#include "platform/graph/video_picture.h"

const BITMAPINFOHEADER* PictureHeaderOf(const AM_MEDIA_TYPE& mt) {
    if (!mt.pbFormat) {
        return nullptr;
    }
    if (mt.formattype == FORMAT_VideoInfo && mt.cbFormat >= sizeof(VIDEOINFOHEADER)) {
        return &reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat)->bmiHeader;
    }
    if (mt.formattype == FORMAT_VideoInfo2 && mt.cbFormat >= sizeof(VIDEOINFOHEADER2)) {
        return &reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat)->bmiHeader;
    }
    return nullptr;
}

bool PictureSizeOk(const BITMAPINFOHEADER& header) {
    // The side limits are tested first, so negating the height cannot overflow. The product is
    // 64-bit: 16384 x 2025 is exactly 33177600 pixels and passes, 16384 x 2026 does not.
    return header.biWidth > 0 && header.biWidth <= kLargestPictureSide && header.biHeight != 0 &&
           header.biHeight <= kLargestPictureSide && header.biHeight >= -kLargestPictureSide &&
           static_cast<long long>(header.biWidth) *
                   (header.biHeight < 0 ? -header.biHeight : header.biHeight) <=
               kMostPicturePixels;
}
