// Device contexts and drawing objects over QPainter.

#include "platform/display/win_gdi.h"

#include "platform/display/gdi_qt.h"

#include "platform/display/image_list_qt.h"
#include "platform/display/qt_view.h"
#include "platform/handle_table.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// One record serves every kind, and kind tells which fields count: color for brushes and pens,
// width for pens, font for fonts, bitmap for bitmaps and icons. DeleteObject refuses objects
// marked stock.
struct GdiObject {
    enum Kind { kBrush, kPen, kBitmap, kIcon, kFont } kind = kBrush;
    QColor color;
    QFont font;
    int width = 1;
    bool stock = false;
    QImage bitmap;
    HDC selectedIn = nullptr;  // bitmaps: the memory context drawing into it
};

// Contexts keep the handles of what is selected into them, not the objects: an object deleted
// while selected is then refused, not followed.
struct DeviceContext {
    HWND hwnd = nullptr;
    // Borrowed in window contexts; in memory contexts it points to the painter held in own. It may
    // be null: FillRect and LineTo, for example, then draw nothing but still report success.
    QPainter* painter = nullptr;
    // These stay null until something is selected. LineTo then draws with a black pen, and
    // CurrentFont answers the display's font.
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    QColor text = Qt::black;
    QColor back = Qt::white;
    int bkMode = OPAQUE;
    // Where the next LineTo starts, in logical coordinates; MoveToEx and LineTo set it.
    QPoint position;
    QPoint origin;  // the logical point at the device's top-left corner
    // Memory contexts: the bitmap drawn into, the one the context came with, and the painter over
    // it.
    bool memory = false;
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ initialBitmap = nullptr;
    std::unique_ptr<QPainter> own;
};

// Contexts and drawing objects are named by handles of two tables, as windows are, and every use
// looks its handle up: a stale, doubled or wrong handle is refused. The tags keep the two tables'
// handles (and window handles) apart.
struct GdiTables {
    // Held only while a table is searched or changed. The pointers that Dc and Object answer are
    // used after it is released, so a handle must not be deleted on one thread while another still
    // works with it.
    std::mutex lock;
    HandleTable<std::unique_ptr<DeviceContext>> contexts{std::uintptr_t{1} << 48};
    HandleTable<std::unique_ptr<GdiObject>> objects{std::uintptr_t{2} << 48};
};

GdiTables& Tables() {
    static auto* tables = new GdiTables;  // lives for the whole process: threads may end after main
    return *tables;
}

DeviceContext* Dc(HDC dc) {
    GdiTables& t = Tables();
    std::lock_guard lock(t.lock);
    auto* entry = t.contexts.Find(reinterpret_cast<std::uintptr_t>(dc));
    return entry ? entry->get() : nullptr;
}

// The object behind a live handle, of any kind.
GdiObject* Object(HGDIOBJ object) {
    GdiTables& t = Tables();
    std::lock_guard lock(t.lock);
    auto* entry = t.objects.Find(reinterpret_cast<std::uintptr_t>(object));
    return entry ? entry->get() : nullptr;
}

// The object behind a live handle of that kind; null for any other.
GdiObject* ObjectOf(HGDIOBJ object, GdiObject::Kind kind) {
    GdiObject* o = Object(object);
    return o && o->kind == kind ? o : nullptr;
}

HDC AddContext(std::unique_ptr<DeviceContext> context) {
    GdiTables& t = Tables();
    std::lock_guard lock(t.lock);
    return reinterpret_cast<HDC>(t.contexts.Add(std::move(context)));
}

HGDIOBJ AddObject(std::unique_ptr<GdiObject> object) {
    GdiTables& t = Tables();
    std::lock_guard lock(t.lock);
    return reinterpret_cast<HGDIOBJ>(t.objects.Add(std::move(object)));
}

// Takes the context out of the table and hands it to the caller, so that its destruction, which
// may end a painter, happens outside the lock. Null if the handle is not live.
std::unique_ptr<DeviceContext> TakeContext(HDC dc) {
    GdiTables& t = Tables();
    std::lock_guard lock(t.lock);
    auto taken = t.contexts.Remove(reinterpret_cast<std::uintptr_t>(dc));
    return taken ? std::move(*taken) : nullptr;
}

void RemoveObject(HGDIOBJ object) {
    // Declared before the lock guard and so destroyed after it: the object is freed once the lock
    // has been released.
    std::optional<std::unique_ptr<GdiObject>> taken;
    GdiTables& t = Tables();
    std::lock_guard lock(t.lock);
    taken = t.objects.Remove(reinterpret_cast<std::uintptr_t>(object));
}

// A COLORREF keeps red in its lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
QColor ToQColor(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
COLORREF FromQColor(const QColor& c) {
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()),
               static_cast<BYTE>(c.blue()));
}

HDC MakeDc(HWND hwnd, QPainter* painter) {
    auto context = std::make_unique<DeviceContext>();
    context->hwnd = hwnd;
    context->painter = painter;
    return AddContext(std::move(context));
}

QFont DisplayFont() { return qtview::Active() ? QApplication::font() : QFont(); }

// The font is looked up by its handle on each use, so a context whose selected font was deleted
// falls back to the display's font.
QFont CurrentFont(const DeviceContext* d) {
    const GdiObject* font = d ? ObjectOf(d->font, GdiObject::kFont) : nullptr;
    return font ? font->font : DisplayFont();
}

// Larger bitmaps are refused rather than allocated.
bool BitmapSizeOk(int width, int height) {
    // At the limit a 32-bit bitmap takes 16384 * 16384 * 4 bytes, which is 1 GiB, so row and size
    // products still fit an int.
    return width > 0 && height > 0 && width <= 16384 && height <= 16384;
}

// Bytes in a 1-bit row of the caller's bits: rows are padded to 16 bits.
int MonoStride(int width) { return ((width + 15) / 16) * 2; }

// Set bits are white, clear ones black.
QImage MonoImage(QSize size) {
    QImage image(size, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return image;
}

HGDIOBJ NewObject(GdiObject::Kind kind, QImage pixels = QImage()) {
    auto object = std::make_unique<GdiObject>();
    object->kind = kind;
    object->bitmap = std::move(pixels);
    return AddObject(std::move(object));
}

// The pixels are kept in the format given.
HBITMAP BitmapObject(QImage pixels) {
    return static_cast<HBITMAP>(NewObject(GdiObject::kBitmap, std::move(pixels)));
}

// A context that is not a memory one: painting and measuring contexts.
bool ReleaseWindowDc(HDC dc) {
    DeviceContext* d = Dc(dc);
    if (!d || d->memory) return false;
    // The answer is dropped, which destroys the context. Its painter is only borrowed here and is
    // not ended.
    TakeContext(dc);
    return true;
}

}  // namespace

// The whole client area is reported as the area to paint, whatever part was invalid, and fErase
// tells the caller that no background is left to erase. The caller must pass the same structure to
// EndPaint, which frees the context.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    if (!IsWindow(hwnd) || !paint) return nullptr;
    paint->hdc = MakeDc(hwnd, qtview::CurrentPainter(hwnd));
    GetClientRect(hwnd, &paint->rcPaint);
    paint->fErase = FALSE;
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    return paint && ReleaseWindowDc(paint->hdc) ? TRUE : FALSE;
}

// Each call makes a new context that the caller must give back with ReleaseDC. Without a current
// painter it can still measure text, but draws nothing.
HDC GetDC(HWND hwnd) { return MakeDc(hwnd, qtview::CurrentPainter(hwnd)); }

HDC qtgdi::PainterDc(HWND hwnd, QPainter* painter) { return MakeDc(hwnd, painter); }

int ReleaseDC(HWND, HDC dc) { return ReleaseWindowDc(dc) ? 1 : 0; }

HBRUSH CreateSolidBrush(COLORREF color) {
    auto object = std::make_unique<GdiObject>();
    object->color = ToQColor(color);
    return static_cast<HBRUSH>(AddObject(std::move(object)));
}

// Makes one brush for each index at its first request and answers the same handle from then on.
// Callers share it, so it is marked stock and DeleteObject refuses it. The lock covers the map, as
// any thread may ask.
HBRUSH GetSysColorBrush(int index) {
    static std::map<int, HBRUSH> brushes;
    static std::mutex lock;
    std::lock_guard guard(lock);
    HBRUSH& brush = brushes[index];
    if (!brush) {
        auto object = std::make_unique<GdiObject>();
        object->color = ToQColor(GetSysColor(index));
        object->stock = true;
        brush = static_cast<HBRUSH>(AddObject(std::move(object)));
    }
    return brush;
}

HFONT CreateFontIndirectW(const LOGFONTW* description) {
    if (!description) return nullptr;
    auto object = std::make_unique<GdiObject>();
    object->kind = GdiObject::kFont;
    // Starting from the display's font means that an empty face name keeps its family and a height
    // of 0 keeps its size. The sign of the height is dropped: 12 and -12 both give 12 pixels.
    QFont font = DisplayFont();
    if (description->lfFaceName[0])
        font.setFamily(QString::fromWCharArray(description->lfFaceName));
    if (description->lfHeight != 0)
        font.setPixelSize(std::abs(static_cast<int>(description->lfHeight)));
    font.setWeight(
        static_cast<QFont::Weight>(std::clamp(static_cast<int>(description->lfWeight), 100, 900)));
    font.setItalic(description->lfItalic != 0);
    font.setUnderline(description->lfUnderline != 0);
    font.setStrikeOut(description->lfStrikeOut != 0);
    object->font = font;
    return static_cast<HFONT>(AddObject(std::move(object)));
}

// Only DEFAULT_GUI_FONT is provided; other indexes get null. The handle is made once and stays the
// same, while the font behind it is refreshed on each request.
HGDIOBJ GetStockObject(int index) {
    if (index != DEFAULT_GUI_FONT) return nullptr;
    static const HGDIOBJ guiFont = [] {
        auto object = std::make_unique<GdiObject>();
        object->kind = GdiObject::kFont;
        object->stock = true;
        return AddObject(std::move(object));
    }();
    // The display's font may be set after the first request.
    if (GdiObject* font = Object(guiFont)) font->font = DisplayFont();
    return guiFont;
}

namespace {

// A null buffer asks for the size needed, and a buffer that is too small gets nothing at all
// rather than part of the structure.
int GetFontObject(const GdiObject* o, int size, void* buffer) {
    if (!buffer) return static_cast<int>(sizeof(LOGFONTW));
    if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
    LOGFONTW description;
    // LOGFONT uses a negative height for the character height without internal leading, which is
    // what a pixel size means. A 13 pixel font is described as -13, and CreateFontIndirectW turns
    // that back into 13.
    description.lfHeight = -QFontInfo(o->font).pixelSize();
    description.lfWeight = static_cast<LONG>(o->font.weight());
    description.lfItalic = o->font.italic() ? 1 : 0;
    description.lfUnderline = o->font.underline() ? 1 : 0;
    description.lfStrikeOut = o->font.strikeOut() ? 1 : 0;
    const std::wstring family = o->font.family().toStdWString();
    std::wcsncpy(description.lfFaceName, family.c_str(), 31);
    std::memcpy(buffer, &description, sizeof description);
    return static_cast<int>(sizeof description);
}

}  // namespace

// Copies the font out, so the result stays good after the handle is deleted. On failure the output
// is left as it was.
bool qtgdi::FontOf(HFONT font, QFont* out) {
    const GdiObject* o = ObjectOf(font, GdiObject::kFont);
    if (!o || !out) return false;
    *out = o->font;
    return true;
}

// The style argument is ignored: LineTo draws a solid line with any pen.
HPEN CreatePen(int, int width, COLORREF color) {
    auto object = std::make_unique<GdiObject>();
    object->kind = GdiObject::kPen;
    object->color = ToQColor(color);
    object->width = width;
    return static_cast<HPEN>(AddObject(std::move(object)));
}

HBITMAP CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void* bits) {
    if (!BitmapSizeOk(width, height)) return nullptr;
    if (bitsPerPixel != 32 && bitsPerPixel != 1) return nullptr;
    // Both layouts keep the bits in one byte order: 0xAARRGGBB words, or 1-bit rows, most
    // significant bit first.
    QImage pixels;
    if (bitsPerPixel == 32) {
        pixels = QImage(width, height, QImage::Format_ARGB32);
        // Without bits from the caller the bitmap stays opaque black.
        pixels.fill(Qt::black);
        for (int y = 0; bits && y < height; ++y)
            std::memcpy(pixels.scanLine(y),
                        static_cast<const uchar*>(bits) + std::size_t(y) * width * 4,
                        std::size_t(width) * 4);
    } else {
        pixels = MonoImage(QSize(width, height));
        pixels.fill(0);
        // Rows are copied one at a time because the paddings differ: the caller's rows are padded
        // to 16 bits, QImage's to 32. At a width of 40 the source advances by 6 bytes, the image
        // by 8, and 5 are copied.
        const int stride = MonoStride(width);
        for (int y = 0; bits && y < height; ++y)
            std::memcpy(pixels.scanLine(y),
                        static_cast<const uchar*>(bits) + std::size_t(y) * stride,
                        static_cast<std::size_t>((width + 7) / 8));
    }
    return BitmapObject(std::move(pixels));
}

// The pointer leads into the object itself and is good only until the bitmap is deleted. Null for
// any handle that is not a live bitmap.
const QImage* qtgdi::BitmapImage(HBITMAP bitmap) {
    const GdiObject* o = ObjectOf(bitmap, GdiObject::kBitmap);
    return o ? &o->bitmap : nullptr;
}

// One-bit images stay one-bit, so that GetObjectW reports them as such; every other format becomes
// 32-bit ARGB.
HBITMAP qtgdi::MakeBitmap(const QImage& pixels) {
    if (pixels.isNull()) return nullptr;
    return BitmapObject(pixels.format() == QImage::Format_Mono
                            ? pixels
                            : pixels.convertToFormat(QImage::Format_ARGB32));
}

HICON qtgdi::MakeIcon(const QImage& pixels) {
    if (pixels.isNull()) return nullptr;
    return static_cast<HICON>(
        NewObject(GdiObject::kIcon, pixels.convertToFormat(QImage::Format_ARGB32)));
}

const QImage* qtgdi::IconImage(HICON icon) {
    const GdiObject* o = ObjectOf(icon, GdiObject::kIcon);
    return o ? &o->bitmap : nullptr;
}

// Icons have to be freed here, since DeleteObject refuses them.
BOOL DestroyIcon(HICON icon) {
    if (!qtgdi::IconImage(icon)) return FALSE;
    RemoveObject(icon);
    return TRUE;
}

// The copy has a handle of its own, so either icon can be destroyed without affecting the other.
HICON CopyIcon(HICON icon) {
    const QImage* pixels = qtgdi::IconImage(icon);
    return pixels ? qtgdi::MakeIcon(*pixels) : nullptr;
}

// Both bitmaps are new and belong to the caller, who must free each with DeleteObject; the icon
// itself stays as it is.
BOOL GetIconInfo(HICON icon, ICONINFO* info) {
    const QImage* pixels = qtgdi::IconImage(icon);
    if (!pixels || !info) return FALSE;
    *info = ICONINFO();
    info->hbmColor = qtgdi::MakeBitmap(*pixels);
    // The mask's set bits mark the transparent pixels.
    QImage mask = MonoImage(pixels->size());
    // Only an alpha of exactly 0 sets the mask bit. A pixel with alpha 1 counts as opaque in the
    // mask and keeps its alpha in the colour bitmap.
    for (int y = 0; y < pixels->height(); ++y)
        for (int x = 0; x < pixels->width(); ++x)
            mask.setPixel(x, y, qAlpha(pixels->pixel(x, y)) == 0 ? 1 : 0);
    info->hbmMask = qtgdi::MakeBitmap(mask);
    return TRUE;
}

// Describes fonts and bitmaps; for brushes, pens, icons and dead handles the answer is 0. As with
// fonts, a null buffer asks for the size.
int GetObjectW(HGDIOBJ object, int size, void* buffer) {
    if (const GdiObject* font = ObjectOf(object, GdiObject::kFont))
        return GetFontObject(font, size, buffer);
    const QImage* pixels = qtgdi::BitmapImage(static_cast<HBITMAP>(object));
    if (!pixels) return 0;
    if (!buffer) return static_cast<int>(sizeof(BITMAP));
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP info;
    info.bmWidth = pixels->width();
    info.bmHeight = pixels->height();
    info.bmBitsPixel = pixels->format() == QImage::Format_Mono ? 1 : 32;
    // This is the row length of the layout CreateBitmap takes, not QImage's own, which may be
    // longer for 1-bit images.
    info.bmWidthBytes = info.bmBitsPixel == 1 ? MonoStride(pixels->width()) : pixels->width() * 4;
    std::memcpy(buffer, &info, sizeof info);
    return static_cast<int>(sizeof info);
}

namespace {

// The memory context draws into the bitmap from now on; answers the bitmap it drew into before.
HGDIOBJ SelectBitmap(HDC dc, DeviceContext* d, HGDIOBJ handle) {
    GdiObject* bitmap = ObjectOf(handle, GdiObject::kBitmap);
    // A bitmap can be selected into one memory context at a time, because two painters cannot draw
    // on one image. Selecting it again into the context that already holds it is allowed.
    if (!d->memory || !bitmap || (bitmap->selectedIn && bitmap->selectedIn != dc)) return nullptr;
    HGDIOBJ old = d->bitmap;
    // The old painter must end before a new one begins; otherwise begin would fail when the same
    // bitmap is selected again.
    d->own.reset();
    d->painter = nullptr;
    // Cleared before the new mark is set below, so that reselecting the same bitmap leaves it
    // marked.
    if (GdiObject* previous = ObjectOf(old, GdiObject::kBitmap)) previous->selectedIn = nullptr;
    d->bitmap = handle;
    bitmap->selectedIn = dc;
    // A format the painter cannot draw on (1-bit) is still read and copied.
    auto painter = std::make_unique<QPainter>();
    if (painter->begin(&bitmap->bitmap)) {
        // A new painter starts without a translation, so the context's origin has to be applied
        // again after each change of bitmap.
        painter->translate(-d->origin);
        d->own = std::move(painter);
        d->painter = d->own.get();
    }
    return old;
}

// The bitmap the memory context draws into, or null.
GdiObject* DrawnBitmap(const DeviceContext* d) {
    return d && d->memory ? ObjectOf(d->bitmap, GdiObject::kBitmap) : nullptr;
}

}  // namespace

// The new context draws into a black bitmap of 1 by 1 pixel, so the first SelectObject has an
// earlier bitmap to answer. Callers select that one back before they delete their own. The context
// passed in is ignored.
HDC CreateCompatibleDC(HDC) {
    QImage pixels(1, 1, QImage::Format_RGB32);
    pixels.fill(Qt::black);
    auto initial = std::make_unique<GdiObject>();
    initial->kind = GdiObject::kBitmap;
    initial->stock = true;
    initial->bitmap = std::move(pixels);
    auto context = std::make_unique<DeviceContext>();
    context->memory = true;
    context->initialBitmap = AddObject(std::move(initial));
    // Still good after the move below, since only the owning pointer moves and the context stays
    // where it is.
    DeviceContext* d = context.get();
    HDC dc = AddContext(std::move(context));
    if (!dc) return nullptr;
    SelectBitmap(dc, d, d->initialBitmap);
    return dc;
}

BOOL DeleteDC(HDC dc) {
    DeviceContext* d = Dc(dc);
    if (!d || !d->memory) return FALSE;
    std::unique_ptr<DeviceContext> context = TakeContext(dc);
    // The painter ends before its bitmap may go.
    context->own.reset();
    // Without this a bitmap left selected would keep the dead context's handle, and DeleteObject
    // would refuse it for good.
    if (GdiObject* bitmap = DrawnBitmap(context.get())) bitmap->selectedIn = nullptr;
    // The initial bitmap is marked stock, which DeleteObject refuses, so it is removed from the
    // table directly.
    RemoveObject(context->initialBitmap);
    return TRUE;
}

// The pixels are 32-bit without alpha, whatever context is passed, and start black.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    if (!BitmapSizeOk(width, height)) return nullptr;
    QImage pixels(width, height, QImage::Format_RGB32);
    pixels.fill(Qt::black);
    return BitmapObject(std::move(pixels));
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
    DeviceContext* d = Dc(dest);
    DeviceContext* s = Dc(source);
    const GdiObject* pixels = DrawnBitmap(s);
    // Pixels can only be read from a memory context's bitmap, so a window context as the source is
    // refused, as is any operation other than a plain copy. The source point has its origin
    // subtracted by hand below; the destination's is already in the painter's translation.
    if (!d || !pixels || rop != SRCCOPY || width <= 0 || height <= 0) return FALSE;
    // A copy first: source and destination may be the same bitmap.
    const QImage part = pixels->bitmap.copy(
        QRect(QPoint(sourceX, sourceY) - s->origin, QSize(width, height)));
    if (d->painter) {
        d->painter->save();
        // Source mode replaces the destination's pixels, alpha included, where the default mode
        // would blend them.
        d->painter->setCompositionMode(QPainter::CompositionMode_Source);
        d->painter->drawImage(QRect(x, y, width, height), part);
        d->painter->restore();
    }
    return TRUE;
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY,
                  int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop) {
    DeviceContext* d = Dc(dc);
    if (!d || !bits || !info || usage != DIB_RGB_COLORS || rop != SRCCOPY) return 0;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // A negative height marks an image stored from the top row down, a positive one an image
    // stored from the bottom up.
    const int imageHeight = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (header.biBitCount != 32 || header.biCompression != BI_RGB || header.biWidth <= 0 ||
        header.biWidth > 16384 || imageHeight == 0 || imageHeight > 16384 || width <= 0 ||
        height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return 0;
    // Rows as stored; a bottom-up image is drawn mirrored, and its source rectangle counts from
    // the bottom row, which is the first stored.
    const QImage image(static_cast<const uchar*>(bits), header.biWidth, imageHeight,
                       header.biWidth * 4, QImage::Format_RGB32);
    const QRect source =
        QRect(sourceX, sourceY, sourceWidth, sourceHeight).intersected(image.rect());
    if (source.isEmpty()) return 0;
    if (d->painter) {
        d->painter->save();
        d->painter->setCompositionMode(QPainter::CompositionMode_Source);
        // Smoothing is asked for only when the sizes differ, so a copy at the original size stays
        // exact.
        d->painter->setRenderHint(QPainter::SmoothPixmapTransform,
                                  width != sourceWidth || height != sourceHeight);
        if (header.biHeight > 0) {
            // The vertical axis is moved to the lower edge and turned upwards, so that the first
            // stored row lands at the bottom. With y 20 and height 10, a local y of 0 falls on 30
            // and a local y of 10 on 20.
            d->painter->translate(x, y + height);
            d->painter->scale(1, -1);
            d->painter->drawImage(QRect(0, 0, width, height), image, source);
        } else {
            d->painter->drawImage(QRect(x, y, width, height), image, source);
        }
        d->painter->restore();
    }
    // Counts source rows after clipping: 10 rows from row 95 of an image of 100 rows answer 5. A
    // context without a painter answers the same.
    return source.height();
}

COLORREF GetPixel(HDC dc, int x, int y) {
    DeviceContext* d = Dc(dc);
    const GdiObject* pixels = DrawnBitmap(d);
    if (!pixels) return CLR_INVALID;
    // The image is read directly, past the painter and its translation, so the origin is
    // subtracted here: with an origin of (5, 0), x 7 reads column 2.
    const QPoint p = QPoint(x, y) - d->origin;
    if (!pixels->bitmap.valid(p)) return CLR_INVALID;
    return FromQColor(pixels->bitmap.pixelColor(p));
}

// Unlike BitBlt this leaves the composition mode alone, so with QPainter's default mode
// transparent pixels let the background show through. Without a painter it answers false.
bool qtgdi::DrawImage(HDC dc, const QRectF& dest, const QImage& image, const QRectF& source) {
    DeviceContext* d = Dc(dc);
    if (!d || !d->painter) return false;
    d->painter->save();
    d->painter->setRenderHint(QPainter::SmoothPixmapTransform);
    d->painter->drawImage(dest, image, source);
    d->painter->restore();
    return true;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
    DeviceContext* d = Dc(dc);
    if (!d) return FALSE;
    if (previous) *previous = POINT{d->origin.x(), d->origin.y()};
    const QPoint now(x, y);
    // The painter still carries the old origin's translation, so only the difference is added:
    // going from (10, 0) to (30, 0) moves it by -20.
    if (d->painter) d->painter->translate(d->origin - now);
    d->origin = now;
    return TRUE;
}

BOOL PrintWindow(HWND hwnd, HDC dc, UINT) {
    DeviceContext* d = Dc(dc);
    QWidget* widget = qtview::WidgetOf(hwnd);
    if (!d || !d->memory || !d->painter || !widget) return FALSE;
    // The flags leave out the window background, which render would draw by default, so the
    // bitmap's earlier contents can show where the widget paints nothing.
    widget->render(d->painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return TRUE;
}

// Stores the handle and answers the one it replaces, so the caller can select that back later.
// Bitmaps take their own path because a painter has to be moved to them; icons cannot be selected.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* d = Dc(dc);
    GdiObject* o = Object(object);
    if (!d || !o || o->kind == GdiObject::kIcon) return nullptr;
    if (o->kind == GdiObject::kBitmap) return SelectBitmap(dc, d, object);
    // Bitmaps and icons have been dealt with above, so what is neither brush nor font is a pen.
    HGDIOBJ& slot = o->kind == GdiObject::kBrush  ? d->brush
                    : o->kind == GdiObject::kFont ? d->font
                                                  : d->pen;
    HGDIOBJ old = slot;
    slot = object;
    return old;
}

BOOL DeleteObject(HGDIOBJ object) {
    const GdiObject* o = Object(object);
    // A selected bitmap is refused because a painter may be drawing on its pixels. Selected pens
    // and fonts may go: their handles are looked up on each use, and LineTo and CurrentFont then
    // fall back to defaults.
    if (!o || o->stock || o->selectedIn || o->kind == GdiObject::kIcon) return FALSE;
    RemoveObject(object);
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* d = Dc(dc);
    const GdiObject* b = ObjectOf(brush, GdiObject::kBrush);
    if (!d || !rect || !b) return 0;
    if (d->painter)
        d->painter->fillRect(
            QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
            b->color);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* d = Dc(dc);
    const GdiObject* b = ObjectOf(brush, GdiObject::kBrush);
    if (!d || !rect || !b) return 0;
    if (d->painter) {
        d->painter->save();
        d->painter->setPen(QPen(b->color, 1));
        d->painter->setBrush(Qt::NoBrush);
        // A one pixel pen covers both edges of the rectangle, hence one less each way: a RECT from
        // 0 to 10 is framed on columns 0 and 9, inside its excluded right edge.
        d->painter->drawRect(QRect(rect->left, rect->top, rect->right - rect->left - 1,
                                   rect->bottom - rect->top - 1));
        d->painter->restore();
    }
    return 1;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    DeviceContext* d = Dc(dc);
    if (!d) return FALSE;
    if (previous) *previous = POINT{d->position.x(), d->position.y()};
    d->position = QPoint(x, y);
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    DeviceContext* d = Dc(dc);
    if (!d) return FALSE;
    if (d->painter) {
        d->painter->save();
        const GdiObject* pen = ObjectOf(d->pen, GdiObject::kPen);
        d->painter->setPen(pen ? QPen(pen->color, pen->width) : QPen(Qt::black));
        d->painter->drawLine(d->position, QPoint(x, y));
        d->painter->restore();
    }
    // The position moves on even when there is no painter, so a chain of LineTo calls keeps its
    // course.
    d->position = QPoint(x, y);
    return TRUE;
}

// The colour is only remembered here; DrawTextW hands it to the painter at each call.
COLORREF SetTextColor(HDC dc, COLORREF color) {
    DeviceContext* d = Dc(dc);
    if (!d) return 0;
    COLORREF old = FromQColor(d->text);
    d->text = ToQColor(color);
    return old;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    DeviceContext* d = Dc(dc);
    if (!d) return 0;
    COLORREF old = FromQColor(d->back);
    d->back = ToQColor(color);
    return old;
}

// The mode matters only to DrawTextW, which fills the rectangle with the background colour when it
// is OPAQUE.
int SetBkMode(HDC dc, int mode) {
    DeviceContext* d = Dc(dc);
    if (!d) return 0;
    int old = d->bkMode;
    d->bkMode = mode;
    return old;
}

int DrawTextW(HDC dc, const wchar_t* text, int length, RECT* rect, UINT format) {
    DeviceContext* d = Dc(dc);
    if (!d || !text || !rect) return 0;
    QString s = length < 0 ? QString::fromWCharArray(text) : QString::fromWCharArray(text, length);
    QFontMetrics metrics(CurrentFont(d));
    QRect box(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    // Centre wins if both DT_CENTER and DT_RIGHT are given, and DT_VCENTER wins over DT_BOTTOM in
    // the same way.
    int flags = (format & DT_CENTER)  ? Qt::AlignHCenter
                : (format & DT_RIGHT) ? Qt::AlignRight
                                      : Qt::AlignLeft;
    flags |= (format & DT_VCENTER)  ? Qt::AlignVCenter
             : (format & DT_BOTTOM) ? Qt::AlignBottom
                                    : Qt::AlignTop;
    if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
    if (format & DT_SINGLELINE) flags |= Qt::TextSingleLine;
    // Only measures: the left and top stay, the right and bottom are moved to fit the text, and
    // nothing is drawn. With DT_WORDBREAK the given width limits the lines; otherwise 100000
    // stands for no limit.
    if (format & DT_CALCRECT) {
        QRect needed = metrics.boundingRect(
            QRect(box.left(), box.top(), (format & DT_WORDBREAK) ? box.width() : 100000, 100000),
            flags, s);
        rect->right = rect->left + needed.width();
        rect->bottom = rect->top + needed.height();
        return needed.height();
    }
    // Comes after the measuring branch, so DT_CALCRECT reports the size of the whole text, not of
    // the shortened one.
    if (format & DT_END_ELLIPSIS) s = metrics.elidedText(s, Qt::ElideRight, box.width());
    if (d->painter) {
        d->painter->save();
        // Fills the whole rectangle, not just the area behind the letters.
        if (d->bkMode == OPAQUE) d->painter->fillRect(box, d->back);
        d->painter->setPen(d->text);
        d->painter->setFont(CurrentFont(d));
        d->painter->drawText(box, flags, s);
        d->painter->restore();
    }
    return metrics.boundingRect(box, flags, s).height();
}

BOOL GetTextExtentPoint32W(HDC dc, const wchar_t* text, int length, SIZE* size) {
    if (!Dc(dc) || !text || !size) return FALSE;
    QFontMetrics metrics(CurrentFont(Dc(dc)));
    QString s = QString::fromWCharArray(text, length);
    size->cx = metrics.horizontalAdvance(s);
    // This is the font's line height, the same for any text, even an empty one; only the width
    // depends on the characters.
    size->cy = metrics.height();
    return TRUE;
}
