#pragma once
// What a video type's format block says of its picture, as the video filters read it.

#include "platform/graph/graph_types.h"

// The widest or highest picture a video filter takes.
inline constexpr LONG kLargestPictureSide = 16384;
// The most pixels of a picture a video filter takes (8K UHD, 7680x4320): a video decoder's four
// RGB32 buffers of it come to 531 MB. A header may claim any size; a larger picture is refused
// before anything is allocated for it.
inline constexpr long long kMostPicturePixels = 7680LL * 4320;

// The picture header of a VIDEOINFOHEADER or VIDEOINFOHEADER2 block; null for another format or a
// block too short for its header.
const BITMAPINFOHEADER* PictureHeaderOf(const AM_MEDIA_TYPE& mt);
// 1 to kLargestPictureSide pixels each way (a negative height: rows top-down), at most
// kMostPicturePixels in all.
bool PictureSizeOk(const BITMAPINFOHEADER& header);
