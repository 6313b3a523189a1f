// GDI+ images over QImage: every frame is decoded when the bitmap is made.

#include "platform/display/gdiplus.h"

#include "platform/display/gdi_qt.h"
#include "platform/display/image_list_qt.h"
#include "platform/regular_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace Gdiplus {

// Decodes images into QImage frames when a bitmap is made, and draws the active frame into a
// device context or another bitmap. Frames come from file bytes, a bitmap handle, a blank size or
// the caller's own pixels. A failed construction still yields an object, but with an error status
// and no frames, so the getters check for an empty list before they touch an image. Drawing runs
// through the second DrawImage overload, which reads the selected frame of the source at the time
// of the call.
const GUID FrameDimensionTime = {
    0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};

namespace {

constexpr int kMaxSide = 16384;
// An animation with more frames is cut there: each frame is held decoded.
constexpr int kMaxFrames = 1024;
// 256 MiB. It caps bytes passed in memory as well as files, since FromMemory tests the same limit.
constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;

// The upper bound also keeps width * 4 in the stride test from overflowing: at most 16384 * 4 =
// 65536.
bool SizeOk(INT width, INT height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

// The delays a GIF declares for its images, in hundredths of a second, as written: Qt's reader
// turns a declared 0 into 100 ms. Empty for anything that is not a well-formed GIF.
std::vector<UINT> GifDelays(const unsigned char* data, std::size_t size) {
    std::vector<UINT> delays;
    if (size < 13 || std::memcmp(data, "GIF8", 4) != 0) return {};
    // The header takes 13 bytes. A set top bit in byte 10 announces a global colour table of 3 *
    // 2^(n+1) bytes, n being the low three bits: n = 7 gives 768 bytes, so the blocks start at
    // 781.
    std::size_t at = 13;
    if (data[10] & 0x80) at += 3u * (1u << ((data[10] & 0x07) + 1));
    // Delay from the latest graphic control extension, held until the image it precedes is
    // reached.
    UINT pending = 0;
    // Skips a run of sub-blocks; false when it runs past the end.
    auto skipBlocks = [&] {
        while (at < size) {
            const std::size_t length = data[at++];
            if (length == 0) return true;
            // This may step past the end of the data; the loop condition then fails and the run is
            // reported as cut short.
            at += length;
        }
        return false;
    };
    while (at < size) {
        const unsigned char kind = data[at++];
        if (kind == 0x3B) return delays;
        if (kind == 0x21) {
            if (at >= size) return {};
            const unsigned char label = data[at++];
            // Here at is on the sub-block's length byte, so the delay is the little-endian pair at
            // +2 and +3: bytes 0A 00 mean 10, or 100 ms. The position stays put because skipBlocks
            // must start from that length byte.
            if (label == 0xF9 && at + 5 <= size && data[at] >= 4)
                pending = data[at + 2] | (data[at + 3] << 8);
            if (!skipBlocks()) return {};
        } else if (kind == 0x2C) {
            // An image descriptor has nine bytes after its marker, the last holding the flags for
            // an optional local colour table, sized like the global one.
            if (at + 9 > size) return {};
            const unsigned char flags = data[at + 8];
            at += 9;
            if (flags & 0x80) at += 3u * (1u << ((flags & 0x07) + 1));
            ++at;  // the LZW minimum code size
            if (!skipBlocks()) return {};
            delays.push_back(pending);
            // A delay belongs to one image only; the next image without its own extension gets 0.
            pending = 0;
        } else {
            return {};
        }
    }
    // Data that ends exactly between blocks, without the trailer byte, still counts as well
    // formed.
    return delays;
}

}  // namespace

// Shared by the Bitmap methods and Graphics. Only FromMemory fills delays, one for each image; the
// other ways of making a bitmap leave it empty and animated false, so delays are exposed only when
// animated is set.
struct Bitmap::Frames {
    std::vector<QImage> images;
    std::vector<UINT> delays;  // hundredths of a second, one a frame of an animation
    bool animated = false;
};

Bitmap::Bitmap(INT width, INT height, PixelFormat format)
    : format_(format), frames_(std::make_shared<Frames>()) {
    if (!SizeOk(width, height) ||
        (format != PixelFormat32bppARGB && format != PixelFormat32bppRGB)) {
        status_ = SizeOk(width, height) ? InvalidParameter : OutOfMemory;
        return;
    }
    QImage image(width, height,
                 format == PixelFormat32bppARGB ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        status_ = OutOfMemory;
        return;
    }
    // A new QImage has uninitialised pixels, so they must be filled before anything reads or
    // blends them.
    image.fill(format == PixelFormat32bppARGB ? Qt::transparent : Qt::black);
    frames_->images.push_back(std::move(image));
}

Bitmap::Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0)
    : format_(format), frames_(std::make_shared<Frames>()) {
    // Rows may be padded but not shorter than width * 4 bytes, and a negative stride is refused by
    // the same test.
    if (!SizeOk(width, height) || !scan0 || stride < width * 4 ||
        (format != PixelFormat32bppARGB && format != PixelFormat32bppRGB)) {
        status_ = InvalidParameter;
        return;
    }
    frames_->images.emplace_back(
        scan0, width, height, stride,
        format == PixelFormat32bppARGB ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

Bitmap::~Bitmap() = default;

// Reads frames until the reader fails, the format turns out not to animate, or kMaxFrames is
// reached. A failure after the first frame keeps those already decoded; only a failure on the
// first gives UnknownImageFormat.
Bitmap* Bitmap::FromMemory(const void* data, std::size_t size) {
    auto* bitmap = new (std::nothrow) Bitmap;
    if (!bitmap) return nullptr;
    bitmap->frames_ = std::make_shared<Frames>();
    if (!data || size == 0 || size > static_cast<std::size_t>(kMaxFileBytes)) {
        bitmap->status_ = InvalidParameter;
        return bitmap;
    }
    QByteArray bytes(static_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    Frames& frames = *bitmap->frames_;
    while (static_cast<int>(frames.images.size()) < kMaxFrames) {
        QImage frame = reader.read();
        if (frame.isNull()) break;
        frames.images.push_back(frame.convertToFormat(QImage::Format_ARGB32));
        // Milliseconds to hundredths: 100 becomes 10. A negative answer from the reader counts as
        // 0.
        frames.delays.push_back(static_cast<UINT>(std::max(0, reader.nextImageDelay()) / 10));
        if (!reader.supportsAnimation()) break;
    }
    if (frames.images.empty()) {
        bitmap->status_ = UnknownImageFormat;
        return bitmap;
    }
    frames.animated = frames.images.size() > 1;
    const std::vector<UINT> declared = GifDelays(static_cast<const unsigned char*>(data), size);
    // The declared delays replace the reader's only if there is one for every decoded frame. An
    // animation cut at kMaxFrames has more declared than needed, and the surplus is ignored; with
    // too few, or none, the reader's values stay.
    if (declared.size() >= frames.delays.size())
        std::copy_n(declared.begin(), frames.delays.size(), frames.delays.begin());
    // Later frames of another size than the first are not frames of this image.
    const QSize first = frames.images.front().size();
    // GetWidth and GetHeight answer from the first frame, so equal sizes keep them true whichever
    // frame is active.
    for (QImage& image : frames.images)
        if (image.size() != first) image = image.scaled(first);
    return bitmap;
}

Bitmap* Bitmap::FromFile(const wchar_t* path) {
    auto* bitmap = new (std::nothrow) Bitmap;
    if (!bitmap) return nullptr;
    bitmap->frames_ = std::make_shared<Frames>();
    // Set beforehand so that a null path and a failed read both return this bitmap as it is. After
    // a successful read it is dropped, and FromMemory makes the one returned, with its own status.
    bitmap->status_ = FileNotFound;
    if (!path) return bitmap;
    std::string bytes;
    if (!ReadRegularFile(path, static_cast<std::size_t>(kMaxFileBytes), &bytes)) return bitmap;
    delete bitmap;
    return FromMemory(bytes.data(), bytes.size());
}

Bitmap* Bitmap::FromHBITMAP(HBITMAP handle, void*) {
    auto* bitmap = new (std::nothrow) Bitmap;
    if (!bitmap) return nullptr;
    bitmap->frames_ = std::make_shared<Frames>();
    bitmap->format_ = PixelFormat32bppRGB;
    const QImage* pixels = qtgdi::BitmapImage(handle);
    if (!pixels) {
        bitmap->status_ = InvalidParameter;
        return bitmap;
    }
    bitmap->frames_->images.push_back(pixels->convertToFormat(QImage::Format_RGB32));
    return bitmap;
}

UINT Bitmap::GetWidth() const {
    return frames_ && !frames_->images.empty() ? static_cast<UINT>(frames_->images.front().width())
                                               : 0;
}

UINT Bitmap::GetHeight() const {
    return frames_ && !frames_->images.empty() ? static_cast<UINT>(frames_->images.front().height())
                                               : 0;
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) const {
    if (!color || !frames_ || active_ >= frames_->images.size()) return InvalidParameter;
    const QImage& image = frames_->images[active_];
    if (!image.valid(x, y)) return InvalidParameter;
    QRgb pixel = image.pixel(x, y);
    // Keeps the alpha byte of an opaque bitmap from reaching the caller.
    if (format_ == PixelFormat32bppRGB) pixel |= 0xFF000000u;
    color->argb = pixel;
    return Ok;
}

UINT Bitmap::GetFrameDimensionsCount() const { return frames_ && frames_->animated ? 1 : 0; }

// The count must match exactly: 1 for an animation, 0 for a still image, which succeeds and writes
// nothing.
Status Bitmap::GetFrameDimensionsList(GUID* dimensions, UINT count) const {
    if (!dimensions || count != GetFrameDimensionsCount()) return InvalidParameter;
    if (count) dimensions[0] = FrameDimensionTime;
    return Ok;
}

UINT Bitmap::GetFrameCount(const GUID* dimension) const {
    if (!dimension || !(*dimension == FrameDimensionTime) || !frames_ || !frames_->animated)
        return 0;
    return static_cast<UINT>(frames_->images.size());
}

// Index 0 is accepted for a still image too, although GetFrameCount reports 0 for it.
Status Bitmap::SelectActiveFrame(const GUID* dimension, UINT index) {
    if (!dimension || !(*dimension == FrameDimensionTime) || !frames_ ||
        index >= frames_->images.size())
        return InvalidParameter;
    active_ = index;
    return Ok;
}

UINT Bitmap::GetPropertyItemSize(PROPID id) const {
    if (id != PropertyTagFrameDelay || !frames_ || !frames_->animated) return 0;
    // The structure and its values share one block: three frames need sizeof(PropertyItem) plus
    // three ULONGs.
    return static_cast<UINT>(sizeof(PropertyItem) + frames_->delays.size() * sizeof(ULONG));
}

Status Bitmap::GetPropertyItem(PROPID id, UINT size, PropertyItem* item) const {
    const UINT needed = GetPropertyItemSize(id);
    if (needed == 0) return PropertyNotFound;
    if (!item || size < needed) return InsufficientBuffer;
    auto* values = reinterpret_cast<ULONG*>(reinterpret_cast<BYTE*>(item) + sizeof(PropertyItem));
    for (std::size_t i = 0; i < frames_->delays.size(); ++i) values[i] = frames_->delays[i];
    item->id = id;
    item->type = PropertyTagTypeLong;
    item->length = static_cast<ULONG>(frames_->delays.size() * sizeof(ULONG));
    // Points into the caller's own buffer, so it is valid only as long as that buffer is.
    item->value = values;
    return Ok;
}

Graphics::Graphics(HDC dc) : dc_(dc) {
    if (!dc) status_ = InvalidParameter;
}

// The target is not owned and must outlive this object. A rejected target leaves an error status,
// which the drawing code tests before it uses the pointer.
Graphics::Graphics(Bitmap* target) : target_(target) {
    if (!target || !target->frames_ || target->frames_->images.empty() || target->status_ != Ok)
        status_ = InvalidParameter;
}

Graphics::~Graphics() = default;

Status Graphics::DrawImage(Bitmap* image, INT x, INT y, INT width, INT height) {
    if (!image) return InvalidParameter;
    return DrawImage(image,
                     RectF(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                           static_cast<REAL>(height)),
                     0, 0, static_cast<REAL>(image->GetWidth()),
                     static_cast<REAL>(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(Bitmap* image, const RectF& dest, REAL srcX, REAL srcY, REAL srcWidth,
                           REAL srcHeight, Unit unit) {
    if (status_ != Ok) return status_;
    if (!image || unit != UnitPixel || !image->frames_ ||
        image->active_ >= image->frames_->images.size())
        return InvalidParameter;
    QImage source = image->frames_->images[image->active_];
    // Dropping to RGB32 makes the drawing ignore alpha, so a caller's buffer with zero alpha bytes
    // still paints opaque.
    if (image->format_ == PixelFormat32bppRGB)
        source = source.convertToFormat(QImage::Format_RGB32);
    const QRectF to(dest.X, dest.Y, dest.Width, dest.Height);
    const QRectF from(srcX, srcY, srcWidth, srcHeight);
    if (dc_) return qtgdi::DrawImage(dc_, to, source, from) ? Ok : Win32Error;
    // The target's active frame is looked up at each call, so selecting another frame there
    // redirects later drawing.
    QImage& canvas = target_->frames_->images[target_->active_];
    QPainter painter(&canvas);
    if (!painter.isActive()) return GenericError;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(to, source, from);
    return Ok;
}

}  // namespace Gdiplus
