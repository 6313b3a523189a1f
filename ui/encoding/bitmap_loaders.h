#pragma once
// Loading images for the image controls: from a file, from bytes, from a byte resource or from a
// bitmap handle. Each answers an empty pointer on any failure. With copy the image is redrawn
// into a 32-bit ARGB bitmap of its own (a still image: only the first frame of an animation
// survives); without it the loaded bitmap comes back as it is, frames and all. Main thread.

#include "platform/display/gdiplus.h"

#include <cstddef>
#include <memory>

using BitmapPtr = std::shared_ptr<Gdiplus::Bitmap>;

// Empty for an empty or zero-sized source.
BitmapPtr CopyToArgbBitmap(Gdiplus::Bitmap* source);
BitmapPtr LoadBitmapFromFile(const wchar_t* path, bool copy);
// The bytes may go as soon as the call returns, with or without copy.
BitmapPtr LoadBitmapFromMemory(const void* data, std::size_t size, bool copy);
// The byte resource of that id and type ("PNG") of the module (the program's for null).
BitmapPtr LoadBitmapFromResource(HINSTANCE module, const wchar_t* name, const wchar_t* type,
                                 bool copy);
// A 32-bit bitmap whose bits can be read keeps its alpha (the bits are copied and held by the
// result); any other is taken as GDI+ takes it, opaque.
BitmapPtr LoadBitmapFromHandle(HBITMAP bitmap);
