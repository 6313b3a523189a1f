/*
 * Turns files, bytes, resources and bitmap handles into shared GDI+ bitmaps. A resource is loaded
 * as bytes, and what GDI+ creates passes through one helper that takes ownership, checks the
 * status and redraws the image if a copy is wanted. Only a 32-bit handle with readable bits takes
 * a path of its own.
 */
#include "ui/encoding/bitmap_loaders.h"

#include "platform/display/win_image_list.h"
#include "platform/resource_module.h"

#include <cstring>
#include <vector>

using Gdiplus::Bitmap;
using Gdiplus::Graphics;
using Gdiplus::Ok;

namespace {

BitmapPtr Loaded(Bitmap* bitmap, bool copy) {
    std::unique_ptr<Bitmap> owned(bitmap);
    // GDI+ can hand back an object that failed to load, so a non-null pointer alone proves
    // nothing.
    if (!owned || owned->GetLastStatus() != Ok) return {};
    if (copy) return CopyToArgbBitmap(owned.get());
    return BitmapPtr(std::move(owned));
}

}  // namespace

BitmapPtr CopyToArgbBitmap(Bitmap* source) {
    if (!source || source->GetLastStatus() != Ok) return {};
    const auto width = static_cast<INT>(source->GetWidth()),
               height = static_cast<INT>(source->GetHeight());
    if (width == 0 || height == 0) return {};
    auto copy = std::make_shared<Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
    if (copy->GetLastStatus() != Ok) return {};
    Graphics graphics(copy.get());
    // Giving the size draws pixel for pixel; without it GDI+ would scale by the image's stored
    // resolution.
    if (graphics.GetLastStatus() != Ok || graphics.DrawImage(source, 0, 0, width, height) != Ok)
        return {};
    return copy;
}

// GDI+ keeps the file locked while a bitmap loaded from it lives, so without copy the lock lasts
// as long as the result.
BitmapPtr LoadBitmapFromFile(const wchar_t* path, bool copy) {
    return Loaded(Bitmap::FromFile(path), copy);
}

BitmapPtr LoadBitmapFromMemory(const void* data, std::size_t size, bool copy) {
    return Loaded(Bitmap::FromMemory(data, size), copy);
}

BitmapPtr LoadBitmapFromResource(HINSTANCE module, const wchar_t* name, const wchar_t* type,
                                 bool copy) {
    HRSRC resource = FindResourceW(module, name, type);
    if (!resource) return {};
    // A failed LoadResource gives null, which LockResource passes on to the check below. Resource
    // memory belongs to the module and is not freed here.
    const void* bytes = LockResource(LoadResource(module, resource));
    const DWORD size = SizeofResource(module, resource);
    if (!bytes || size == 0) return {};
    return LoadBitmapFromMemory(bytes, size, copy);
}

BitmapPtr LoadBitmapFromHandle(HBITMAP handle) {
    BITMAP info;
    if (!GetObjectW(handle, sizeof info, &info)) return {};
    if (info.bmBitsPixel == 32 && info.bmBits && info.bmWidthBytes == info.bmWidth * 4 &&
        info.bmHeight > 0) {
        // The bitmap goes over its own copy of the bits, which lives as long as it does.
        struct Held {
            // Declared before the bitmap so that it is destroyed after it: GDI+ reads these bits
            // in place.
            std::vector<BYTE> bits;
            std::unique_ptr<Bitmap> bitmap;
        };
        auto held = std::make_shared<Held>();
        held->bits.resize(static_cast<std::size_t>(info.bmWidthBytes) *
                          static_cast<std::size_t>(info.bmHeight));
        std::memcpy(held->bits.data(), info.bmBits, held->bits.size());
        held->bitmap = std::make_unique<Bitmap>(info.bmWidth, info.bmHeight, info.bmWidthBytes,
                                                Gdiplus::PixelFormat32bppARGB, held->bits.data());
        if (held->bitmap->GetLastStatus() != Ok) return {};
        // Points at the bitmap but shares ownership of the whole Held, so the bits go with the
        // last user.
        return BitmapPtr(held, held->bitmap.get());
    }
    return Loaded(Bitmap::FromHBITMAP(handle, nullptr), false);
}
