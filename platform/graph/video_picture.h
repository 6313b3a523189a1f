#pragma once
// What a video type's format block says of its picture, as the video filters read it.

#include "platform/graph/graph_types.h"

// The widest or highest picture a video filter takes.
inline constexpr LONG kLargestPictureSide = 16384;

// The picture header of a VIDEOINFOHEADER or VIDEOINFOHEADER2 block; null for another format or a
// block too short for its header.
const BITMAPINFOHEADER* PictureHeaderOf(const AM_MEDIA_TYPE& mt);
// 1 to kLargestPictureSide pixels each way (a negative height: rows top-down).
bool PictureSizeOk(const BITMAPINFOHEADER& header);
