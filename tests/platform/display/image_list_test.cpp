/*
 * Checks image lists alone and inside a list view. Strip supplies the pixels, ImageList_Add cuts
 * them into images, InsertRow refers to an image by index, and PixelOf reads back what the row
 * shows from the Qt tree widget behind the window handle. Ownership is checked through
 * ImageList_GetImageCount, which gives -1 once a list has been destroyed.
 */
#include "platform/display/qt_view.h"
#include "platform/display/win_image_list.h"
#include "platform/display/win_list_view.h"
#include "tests/platform/display/test_dialog.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kHalfBlue = 0x800000FFu;

// A strip of two 4x4 images: red, then half-transparent blue.
HBITMAP Strip() {
    std::vector<std::uint32_t> pixels(8 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            pixels[static_cast<std::size_t>(y * 8 + x)] = x < 4 ? kRed : kHalfBlue;
    // The pixels vector ends with this function, so the bitmap relies on CreateBitmap copying
    // them.
    return CreateBitmap(8, 4, 1, 32, pixels.data());
}

// A row without an icon gives 0x12345678, a value that no tested colour has, so it cannot be
// confused with 0 for a transparent pixel. The conversion to ARGB32 undoes premultiplied colours,
// so half-transparent blue compares as 0x800000FF.
QRgb PixelOf(HIMAGELIST list, HWND listView, int row, int x, int y) {
    auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(listView));
    QIcon icon = tree->topLevelItem(row)->icon(0);
    if (icon.isNull()) return 0x12345678u;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    return icon.pixmap(QSize(cx, cy)).toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// The index 1000 lies past the end, so rows are appended in the order of the calls. A negative
// image leaves LVIF_IMAGE out of the mask, and the row has no image.
void InsertRow(HWND list, const wchar_t* text, int image) {
    LVITEMW item;
    item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
    item.iItem = 1000;
    item.pszText = const_cast<wchar_t*>(text);
    item.iImage = image;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

TEST(ImageList, StripsSplitIntoImagesAndStaleHandlesAreRefused) {
    EXPECT_EQ(CreateBitmap(4, 4, 1, 24, nullptr), nullptr);
    EXPECT_EQ(ImageList_Create(0, 4, ILC_COLOR32, 0, 1), nullptr);
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32, 2, 2);
    HBITMAP strip = Strip();
    HBITMAP narrow = CreateBitmap(3, 4, 1, 32, nullptr);
    // Add returns the index of the first new image. The strip is 8 wide and an image 4, so each
    // call adds two: first at 0, then at 2, past the initial room for two.
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), 0);
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), 2);
    // A bitmap 3 wide holds no whole image of 4; the refused calls leave the count at 4.
    EXPECT_EQ(ImageList_Add(list, narrow, nullptr), -1);
    EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
    EXPECT_EQ(ImageList_GetImageCount(list), 4);
    DeleteObject(strip);
    DeleteObject(narrow);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), -1);
}

TEST(ImageList, ListViewRowsShowTheirImagesAndTheListOwnsItsImageLists) {
    // Alpha is kept with ILC_COLOR32 only; the mask's set bits make pixels transparent.
    std::vector<std::uint16_t> maskRows(4, 0);
    maskRows[0] = 0x0080;  // the first row's first pixel, most significant bit first (byte 0)
    HBITMAP mask = CreateBitmap(8, 4, 1, 1, maskRows.data());
    HBITMAP strip = Strip();
    // With ILC_COLOR32 the blue keeps its alpha 0x80 and the mask has no effect on the corner.
    // With ILC_MASK the blue becomes opaque and the masked corner reads 0. LVS_SHAREIMAGELISTS
    // decides whether the list survives the control.
    struct Case {
        UINT flags;
        DWORD style;
        QRgb blue;
        QRgb corner;
        bool listOutlivesControl;
    } cases[] = {
        {ILC_COLOR32, 0, kHalfBlue, kRed, false},
        {ILC_MASK, LVS_SHAREIMAGELISTS, 0xFF0000FFu, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        TestDialog dialog({Item(WC_LISTVIEW, L"", 100, LVS_REPORT | c.style, 5, 5, 180, 80)});
        HWND hwnd = dialog.CreateModeless();
        HWND listView = GetDlgItem(hwnd, 100);
        HIMAGELIST images = ImageList_Create(4, 4, c.flags, 2, 2);
        ASSERT_EQ(ImageList_Add(images, strip, mask), 0);
        // Inserted before the control has an image list, so setting the list must also give an
        // icon to rows already there.
        InsertRow(listView, L"before", 1);
        EXPECT_EQ(
            SendMessageW(listView, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images)),
            0);
        EXPECT_EQ(SendMessageW(listView, LVM_GETIMAGELIST, LVSIL_SMALL, 0),
                  reinterpret_cast<LRESULT>(images));
        InsertRow(listView, L"after", 0);
        InsertRow(listView, L"none", -1);
        // Row 0 uses image 1, the blue one, and row 1 uses image 0, the red one. Pixel (2, 2) is
        // outside the masked corner.
        EXPECT_EQ(PixelOf(images, listView, 0, 2, 2), c.blue);
        EXPECT_EQ(PixelOf(images, listView, 1, 2, 2), kRed);
        EXPECT_EQ(PixelOf(images, listView, 1, 0, 0), c.corner);
        EXPECT_EQ(PixelOf(images, listView, 2, 0, 0), 0x12345678u);  // no image
        DestroyWindow(hwnd);
        // A surviving list still counts 2 images, a destroyed one gives -1. Only the shared list
        // is left for the test to destroy.
        EXPECT_EQ(ImageList_GetImageCount(images) == 2, c.listOutlivesControl);
        if (c.listOutlivesControl) ImageList_Destroy(images);
    }
    DeleteObject(strip);
    DeleteObject(mask);
}
