#pragma once
// The image side of GDI+ that the program's image controls use: bitmaps read from files or bytes
// (every format Qt's image readers know, GIF animations with their frames and delays), bitmaps
// over pixels, and drawing one into a device context or another bitmap. Only images: no pens,
// paths or text. UI thread only.
//
// Unlike GDI+, a bitmap never depends on memory it was read from: its frames are decoded when it
// is made, so the bytes may go as soon as the call returns.

#include "platform/display/win_gdi.h"
#include "platform/win_structs.h"

#include <memory>
#include <vector>

namespace Gdiplus {

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    InsufficientBuffer = 5,
    Win32Error = 7,
    FileNotFound = 10,
    UnknownImageFormat = 13,
    PropertyNotFound = 19,
};

using REAL = float;
using PROPID = ULONG;
using PixelFormat = INT;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;

enum Unit { UnitPixel = 2 };

// The frames of an animation in time (GIF); the only frame dimension this layer reports.
extern const GUID FrameDimensionTime;
// The frames' delays, one 32-bit value each, in hundredths of a second.
constexpr PROPID PropertyTagFrameDelay = 0x5100;
constexpr WORD PropertyTagTypeLong = 4;

struct PropertyItem {
    PROPID id = 0;
    ULONG length = 0;  // bytes of value
    WORD type = 0;
    void* value = nullptr;
};

struct RectF {
    RectF() = default;
    RectF(REAL x, REAL y, REAL width, REAL height) : X(x), Y(y), Width(width), Height(height) {}
    REAL X = 0, Y = 0, Width = 0, Height = 0;
};

// One colour as 0xAARRGGBB.
struct Color {
    DWORD argb = 0;
    BYTE GetA() const { return static_cast<BYTE>(argb >> 24); }
    BYTE GetR() const { return static_cast<BYTE>(argb >> 16); }
    BYTE GetG() const { return static_cast<BYTE>(argb >> 8); }
    BYTE GetB() const { return static_cast<BYTE>(argb); }
};

class Graphics;

class Bitmap {
public:
    // A transparent bitmap of the size (OutOfMemory for a size outside 1..16384 a side).
    Bitmap(INT width, INT height, PixelFormat format);
    // Over the caller's pixels, rows of stride bytes (32 bits a pixel, in the byte order blue,
    // green, red, alpha): they are used, not copied, and must outlive the bitmap.
    // PixelFormat32bppRGB ignores the alpha byte.
    Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // Null only when out of memory; otherwise the status tells whether the image was read. Only a
    // regular file is read (a FIFO or a device is refused without being opened).
    static Bitmap* FromFile(const wchar_t* path);
    // The image those bytes hold, read at once; the bytes stay the caller's.
    static Bitmap* FromMemory(const void* data, std::size_t size);
    // The bitmap's pixels as GDI+ takes them: opaque, whatever alpha they had.
    static Bitmap* FromHBITMAP(HBITMAP bitmap, void* palette);

    Status GetLastStatus() const { return status_; }
    UINT GetWidth() const;
    UINT GetHeight() const;
    PixelFormat GetPixelFormat() const { return format_; }
    Status GetPixel(INT x, INT y, Color* color) const;

    // Frame dimensions: FrameDimensionTime for an image with more than one frame, else none.
    UINT GetFrameDimensionsCount() const;
    Status GetFrameDimensionsList(GUID* dimensions, UINT count) const;
    UINT GetFrameCount(const GUID* dimension) const;
    Status SelectActiveFrame(const GUID* dimension, UINT index);

    // PropertyTagFrameDelay of an animation; 0 (and PropertyNotFound) for any other.
    UINT GetPropertyItemSize(PROPID id) const;
    // item gets the property, its value in the buffer after it; size: what GetPropertyItemSize
    // gave.
    Status GetPropertyItem(PROPID id, UINT size, PropertyItem* item) const;

private:
    friend class Graphics;
    struct Frames;
    Bitmap() = default;

    Status status_ = Ok;
    PixelFormat format_ = PixelFormat32bppARGB;
    std::shared_ptr<Frames> frames_;
    UINT active_ = 0;
};

// Draws into a device context (a window's paint or a memory context) or into a bitmap.
class Graphics {
public:
    explicit Graphics(HDC dc);
    explicit Graphics(Bitmap* target);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    Status GetLastStatus() const { return status_; }
    // The whole active frame scaled into the rectangle.
    Status DrawImage(Bitmap* image, INT x, INT y, INT width, INT height);
    // The source rectangle of the active frame (in pixels) scaled into the destination.
    Status DrawImage(Bitmap* image, const RectF& dest, REAL srcX, REAL srcY, REAL srcWidth,
                     REAL srcHeight, Unit unit);

private:
    HDC dc_ = nullptr;
    Bitmap* target_ = nullptr;
    Status status_ = Ok;
};

}  // namespace Gdiplus
