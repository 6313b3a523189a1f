/*
 * Checks the Gdiplus Bitmap and Graphics classes on images built by the tests themselves: bytes in
 * memory, files in a temporary folder, bitmap handles and plain pixel arrays. A factory call that
 * fails still yields an object, so failure is read from GetLastStatus, and a unique_ptr frees the
 * object either way. Several tests destroy or overwrite the input before they read the bitmap,
 * which shows whether it stands on its own. Pixels read from a Bitmap are ARGB values, those read
 * from a device context are COLORREF values without alpha.
 */
#include "platform/display/gdiplus.h"

#include "platform/display/win_image_list.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_gif.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <vector>

using namespace Gdiplus;

namespace {

// Asks for the size first, since the item and its values need one buffer of that many bytes. The
// length is in bytes, so it is divided by the size of a ULONG to give the number of delays. The
// values are copied out before the buffer goes; a missing property and a failed read both give an
// empty list.
std::vector<ULONG> Delays(Bitmap& bitmap) {
    const UINT size = bitmap.GetPropertyItemSize(PropertyTagFrameDelay);
    if (size == 0) return {};
    std::vector<BYTE> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    if (bitmap.GetPropertyItem(PropertyTagFrameDelay, size, item) != Ok) return {};
    const auto* values = static_cast<const ULONG*>(item->value);
    return std::vector<ULONG>(values, values + item->length / sizeof(ULONG));
}

// A failed read gives 0, which equals transparent black, so a test can only tell failure apart
// when it expects another value.
DWORD PixelAt(Bitmap& bitmap, int x, int y) {
    Color colour;
    return bitmap.GetPixel(x, y, &colour) == Ok ? colour.argb : 0;
}

}  // namespace

TEST(GdiplusBitmap, AnAnimationKeepsItsFramesAndDelaysOnceItsBytesAreGone) {
    auto bytes = std::make_unique<std::vector<unsigned char>>(
        test::MakeGif(8, 4, {{0xFF0000, 3}, {0x00FF00, 0}, {0x0000FF, 5}}));
    std::unique_ptr<Bitmap> bitmap(Bitmap::FromMemory(bytes->data(), bytes->size()));
    // The bytes are overwritten before they are freed, because freed memory may keep its old
    // contents and hide a bitmap that still reads from it.
    std::fill(bytes->begin(), bytes->end(), 0);
    bytes.reset();
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->GetLastStatus(), Ok);
    EXPECT_EQ(bitmap->GetWidth(), 8u);
    EXPECT_EQ(bitmap->GetHeight(), 4u);
    ASSERT_EQ(bitmap->GetFrameDimensionsCount(), 1u);
    GUID dimension;
    ASSERT_EQ(bitmap->GetFrameDimensionsList(&dimension, 1), Ok);
    EXPECT_TRUE(dimension == FrameDimensionTime);
    EXPECT_EQ(bitmap->GetFrameCount(&dimension), 3u);
    EXPECT_EQ(Delays(*bitmap), (std::vector<ULONG>{3, 0, 5}));
    // No frame has been selected yet, so this is frame 0, red; (7, 3) is the last pixel of the 8 x
    // 4 image.
    EXPECT_EQ(PixelAt(*bitmap, 7, 3), 0xFFFF0000u);
    ASSERT_EQ(bitmap->SelectActiveFrame(&dimension, 2), Ok);
    EXPECT_EQ(PixelAt(*bitmap, 7, 3), 0xFF0000FFu);
    // Three frames have the indexes 0 to 2, so 3 is the first one out of range.
    EXPECT_EQ(bitmap->SelectActiveFrame(&dimension, 3), InvalidParameter);
}

TEST(GdiplusBitmap, StillImagesFilesAndBadInput) {
    QImage still(5, 3, QImage::Format_ARGB32);
    still.fill(QColor(10, 20, 30, 128));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(still.save(&buffer, "PNG"));
    std::unique_ptr<Bitmap> bitmap(
        Bitmap::FromMemory(png.constData(), static_cast<std::size_t>(png.size())));
    ASSERT_EQ(bitmap->GetLastStatus(), Ok);
    EXPECT_EQ(bitmap->GetFrameDimensionsCount(), 0u);
    EXPECT_EQ(bitmap->GetPropertyItemSize(PropertyTagFrameDelay), 0u);
    // The colour comes back with its alpha and not multiplied by it: 128, 10, 20, 30 are 0x80,
    // 0x0A, 0x14, 0x1E.
    EXPECT_EQ(PixelAt(*bitmap, 0, 0), 0x800A141Eu);

    const char junk[] = "not an image";
    EXPECT_EQ(std::unique_ptr<Bitmap>(Bitmap::FromMemory(junk, sizeof junk))->GetLastStatus(),
              UnknownImageFormat);
    EXPECT_EQ(std::unique_ptr<Bitmap>(Bitmap::FromMemory(nullptr, 0))->GetLastStatus(),
              InvalidParameter);

    test::TempDir folder;
    const auto file = folder.path() / "still.png";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is opened below.
    std::ofstream(file, std::ios::binary).write(png.constData(), png.size());
    EXPECT_EQ(
        std::unique_ptr<Bitmap>(Bitmap::FromFile(folder.Wide("still.png").c_str()))->GetWidth(),
        5u);
    EXPECT_EQ(
        std::unique_ptr<Bitmap>(Bitmap::FromFile(folder.Wide("none.png").c_str()))->GetLastStatus(),
        FileNotFound);
    // A FIFO with no writer would block a reader: it is refused without waiting.
    const auto fifo = folder.path() / "pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(
        std::unique_ptr<Bitmap>(Bitmap::FromFile(folder.Wide("pipe.png").c_str()))->GetLastStatus(),
        FileNotFound);
}

TEST(GdiplusGraphics, DrawsAPartScaledIntoAContextOrIntoPixelsItDoesNotOwn) {
    // A strip of two 2 x 2 frames, red then blue, drawn over the caller's pixels.
    std::vector<std::uint32_t> strip{0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu,
                                     0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu};
    // The stride is in bytes: 4 pixels of 4 bytes make 16. The strip has to outlive the bitmap
    // laid over it.
    Bitmap source(4, 2, 16, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(strip.data()));
    ASSERT_EQ(source.GetLastStatus(), Ok);

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP canvas = CreateCompatibleBitmap(dc, 10, 10);
    HGDIOBJ old = SelectObject(dc, canvas);
    {
        Graphics graphics(dc);
        // The source part starts at x = 2 and is 2 x 2, which is the blue frame, enlarged four
        // times to 8 x 8. So (4, 4) turns blue while (9, 9) lies outside and stays black.
        ASSERT_EQ(graphics.DrawImage(&source, RectF(0, 0, 8, 8), 2, 0, 2, 2, UnitPixel), Ok);
    }
    EXPECT_EQ(GetPixel(dc, 4, 4), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 9, 9), RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);

    std::vector<std::uint32_t> target(4, 0);
    Bitmap into(2, 2, 8, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(target.data()));
    // The whole 4 x 2 strip is halved in width. Each target column covers two source columns of
    // one colour, so the left one is pure red and the right one pure blue.
    Graphics(&into).DrawImage(&source, 0, 0, 2, 2);
    EXPECT_EQ(target[0], 0xFFFF0000u);
    EXPECT_EQ(target[3], 0xFF0000FFu);
    // The cast picks the constructor, as a bare nullptr would fit a device context too.
    EXPECT_EQ(Graphics(static_cast<Bitmap*>(nullptr)).GetLastStatus(), InvalidParameter);
}

TEST(GdiplusBitmap, FromABitmapHandleTheAlphaIsDropped) {
    const std::uint32_t pixel = 0x40112233u;
    HBITMAP handle = CreateBitmap(1, 1, 1, 32, &pixel);
    std::unique_ptr<Bitmap> bitmap(Bitmap::FromHBITMAP(handle, nullptr));
    // Deleted before the pixel is read, so the bitmap cannot depend on the handle. The alpha 0x40
    // then reads as 0xFF and the colour is unchanged.
    DeleteObject(handle);
    ASSERT_EQ(bitmap->GetLastStatus(), Ok);
    EXPECT_EQ(PixelAt(*bitmap, 0, 0), 0xFF112233u);
    EXPECT_EQ(std::unique_ptr<Bitmap>(Bitmap::FromHBITMAP(nullptr, nullptr))->GetLastStatus(),
              InvalidParameter);
}
