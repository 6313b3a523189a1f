/*
 * Checks bitmaps, icons and toolbar templates found by number in a resource table, and the
 * toolbars and rebar bands built from them. The ProgramImages tests use the program's own table,
 * the SimpleBars tests a small table made here whose pixels are known exactly. SetProgramResources
 * installs a table for the whole process, so each test sets the one it needs before loading and
 * clears it at its end.
 */
#include "platform/display/image_list_qt.h"
#include "platform/display/qt_view.h"
#include "platform/display/simple_bars.h"
#include "platform/display/win_image_list.h"
#include "platform/resource_module.h"
#include "platform/win_error.h"
#include "resources/program_resources.h"
#include "tests/platform/display/test_dialog.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// When the handle is refused the result is the invalid QSize, which matches no expected size, and
// bits is left as it was.
QSize BitmapSize(HBITMAP bitmap, int* bits = nullptr) {
    BITMAP info;
    if (!GetObjectW(bitmap, sizeof info, &info)) return QSize();
    if (bits) *bits = info.bmBitsPixel;
    return QSize(info.bmWidth, info.bmHeight);
}

// GetIconInfo hands over two new bitmaps, colour and mask, and the caller must delete both.
QSize IconSize(HICON icon) {
    ICONINFO info;
    if (!GetIconInfo(icon, &info)) return QSize();
    QSize size = BitmapSize(info.hbmColor);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return size;
}

// Pixels that clearly show (the disabled images are half transparent).
int ShownPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) >= 0x80;
    return count;
}

// A null template gives an empty list, so a lookup that failed shows as a mismatch and is not
// followed.
std::vector<int> Items(const ToolbarTemplate* toolbar) {
    return toolbar ? std::vector<int>(toolbar->items, toolbar->items + toolbar->itemCount)
                   : std::vector<int>();
}

// Installs the program's table for the length of a test. The destructor clears it even when an
// ASSERT returns early; being declared first, it is destroyed after the test's other locals.
struct ProgramResources {
    ProgramResources() { SetProgramResources(GetProgramResourceTable()); }
    ~ProgramResources() { SetProgramResources(nullptr); }
};

}  // namespace

TEST(ProgramImages, TheToolbarStripsCutIntoSixDrawnImages) {
    ProgramResources resources;
    for (int id : {101, 306, 307, 308}) {
        SCOPED_TRACE(id);
        HBITMAP strip = LoadBitmapW(nullptr, MAKEINTRESOURCEW(id));
        int bits = 0;
        EXPECT_EQ(BitmapSize(strip, &bits), QSize(6 * 41, 32));
        EXPECT_EQ(bits, 32);
        EXPECT_TRUE(DeleteObject(strip));
        // Only the image width is given; the height is that of the strip. 246 / 41 gives the six
        // images, and CLR_NONE means that no colour is turned transparent.
        HIMAGELIST list = ImageList_LoadImageW(nullptr, MAKEINTRESOURCEW(id), 41, 0, CLR_NONE,
                                               IMAGE_BITMAP, LR_CREATEDIBSECTION);
        ASSERT_EQ(ImageList_GetImageCount(list), 6);
        EXPECT_EQ(qtgdi::ImageListSize(list), QSize(41, 32));
        for (int i = 0; i < 6; ++i) {
            QImage image = qtgdi::ImageListImage(list, i).toImage();
            // A glyph on a transparent ground: the corner shows through, the glyph covers a good
            // part.
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << i;
            // 41 * 32 / 5 is 262, so at least 263 pixels must have an alpha of 0x80 or more.
            EXPECT_GT(ShownPixels(image), 41 * 32 / 5) << i;
        }
        ImageList_Destroy(list);
    }
    // Numbers are separate for each kind of resource: 101 names a bitmap, a toolbar and an icon,
    // and 103 a toolbar and a bitmap.
    const ToolbarTemplate* main = FindToolbarTemplate(nullptr, 101);
    ASSERT_TRUE(main);
    EXPECT_EQ(QSize(main->imageWidth, main->imageHeight), QSize(41, 32));
    // Six commands and no 0 among them, so the toolbar has no separator and its commands match the
    // six images of the strip one to one.
    EXPECT_EQ(Items(main), (std::vector<int>{43151, 43152, 43153, 43154, 43184, 43185}));
    const ToolbarTemplate* menu = FindToolbarTemplate(nullptr, 103);
    ASSERT_TRUE(menu);
    EXPECT_EQ(Items(menu), std::vector<int>{42789});
    HBITMAP log = LoadBitmapW(nullptr, MAKEINTRESOURCEW(103));
    EXPECT_EQ(BitmapSize(log), QSize(16, 16));
    DeleteObject(log);
}

TEST(ProgramImages, TheWindowIconComesInTheSizeAskedFor) {
    ProgramResources resources;
    struct Case {
        int cx;
        UINT flags;
        QSize size;
    } cases[] = {
        {0, LR_DEFAULTSIZE, QSize(32, 32)},
        {16, 0, QSize(16, 16)},
        {24, 0, QSize(24, 24)},  // made from the larger image
        {48, 0, QSize(48, 48)},
    };
    for (const Case& c : cases) {
        HICON icon = static_cast<HICON>(
            LoadImageW(nullptr, MAKEINTRESOURCEW(101), IMAGE_ICON, c.cx, c.cx, c.flags));
        ASSERT_TRUE(icon) << c.cx;
        EXPECT_EQ(IconSize(icon), c.size);
        // More than a quarter of the area has to show, for instance over 64 pixels of a 16 x 16
        // icon.
        EXPECT_GT(ShownPixels(*qtgdi::IconImage(icon)), c.size.width() * c.size.height() / 4);
        // The copy has a handle of its own: both it and the original are destroyed successfully
        // below.
        HICON copy = CopyIcon(icon);
        EXPECT_EQ(IconSize(copy), c.size);
        EXPECT_FALSE(DeleteObject(icon));  // an icon is not a drawing object
        EXPECT_TRUE(DestroyIcon(icon));
        EXPECT_TRUE(DestroyIcon(copy));
    }
}

TEST(ProgramImages, MissingResourcesFailCleanly) {
    ProgramResources resources;
    struct Case {
        const wchar_t* name;
        UINT type;
    } cases[] = {
        {MAKEINTRESOURCEW(999), IMAGE_BITMAP},
        {MAKEINTRESOURCEW(999), IMAGE_ICON},
        {MAKEINTRESOURCEW(306), IMAGE_ICON},  // a bitmap, not an icon
        {L"toolbar", IMAGE_BITMAP},           // only numeric names exist
        {MAKEINTRESOURCEW(101), 7},           // no such image type
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that an error left by the one before cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(LoadImageW(nullptr, c.name, c.type, 0, 0, 0), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(999)), nullptr);
    EXPECT_EQ(
        ImageList_LoadImageW(nullptr, MAKEINTRESOURCEW(999), 41, 0, CLR_NONE, IMAGE_BITMAP, 0),
        nullptr);
    // Images wider than the strip.
    EXPECT_EQ(
        ImageList_LoadImageW(nullptr, MAKEINTRESOURCEW(101), 300, 0, CLR_NONE, IMAGE_BITMAP, 0),
        nullptr);
    EXPECT_EQ(FindToolbarTemplate(nullptr, 999), nullptr);
}

namespace {

constexpr std::uint32_t kMagenta = 0xFFFF00FFu;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

// Three 4 x 4 images on magenta, with red, green and blue middles.
std::vector<std::uint32_t> MakeStrip() {
    // Each image keeps a border one pixel wide in magenta around a 2 x 2 middle, so (0, 0) tests
    // the ground and (1, 1) the colour. In the second image, (1, 1) is at index 1 * 12 + 4 + 1 =
    // 17.
    std::vector<std::uint32_t> pixels(12 * 4, kMagenta);
    const std::uint32_t middles[] = {kRed, kGreen, kBlue};
    for (int image = 0; image < 3; ++image)
        for (int y = 1; y < 3; ++y)
            for (int x = 1; x < 3; ++x)
                pixels[static_cast<std::size_t>(y * 12 + image * 4 + x)] = middles[image];
    return pixels;
}
// The order of these definitions matters: each one points into those above it, and objects of one
// source file are initialised from top to bottom. They are constants of the file because the
// installed table refers to them without owning them.
const std::vector<std::uint32_t> kStripPixels = MakeStrip();
const ImageTemplate kStrip = {12, 4, kStripPixels.data()};
const BitmapTemplate kBitmaps[] = {{500, &kStrip}};
const WORD kItems[] = {10, 0, 11, 12, 20};
// Both toolbars share kItems: 500 takes the first four entries, where 0 is a separator, and 502
// takes the last, command 20. Only 500 has a bitmap, and 501 is left undefined.
const ToolbarTemplate kToolbars[] = {{500, 4, 4, kItems, 4}, {502, 4, 4, kItems + 4, 1}};
ResourceTable MakeTable() {
    ResourceTable table;
    table.bitmaps = kBitmaps;
    table.bitmapCount = 1;
    table.toolbars = kToolbars;
    table.toolbarCount = 2;
    return table;
}
const ResourceTable kTable = MakeTable();

// Finds the button through the command number kept as a property on the Qt button. A missing
// button and a button without an icon both give 0, which differs from the opaque colours expected.
QRgb Middle(HWND toolbar, int command) {
    for (auto* b : qtview::WidgetOf(toolbar)->findChildren<QToolButton*>())
        if (b->property("zo_command").toInt() == command)
            return b->icon().isNull() ? 0 : b->icon().pixmap(QSize(4, 4)).toImage().pixel(1, 1);
    return 0;
}

}  // namespace

TEST(SimpleBars, AToolbarFromItsResourceAndABandSizedToIt) {
    SetProgramResources(&kTable);
    TestDialog dialog({}, 200, 100);
    HWND hwnd = dialog.CreateModeless();
    HWND toolbar = CreateSimpleToolBarCtrl(hwnd, 500, WS_CHILD | WS_VISIBLE, 77);
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(GetDlgCtrlID(toolbar), 77);
    ASSERT_EQ(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0), 4);
    // Buttons take the images in order; the separator takes none and is 8 pixels wide.
    EXPECT_EQ(Middle(toolbar, 10), kRed);
    // Command 11 is the third item but takes the second image, as the separator before it uses
    // none up.
    EXPECT_EQ(Middle(toolbar, 11), kGreen);
    EXPECT_EQ(Middle(toolbar, 12), kBlue);
    RECT r{};
    std::vector<std::pair<LONG, LONG>> spans;
    for (WPARAM i = 0; i < 4; ++i) {
        ASSERT_TRUE(SendMessageW(toolbar, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)));
        spans.push_back({r.left, r.right});
    }
    // A button is the 4 pixel image plus 7, so 11 wide, and the separator is 8: 0 + 11 = 11, + 8 =
    // 19, + 11 = 30, + 11 = 41. The height is 4 + 6 = 10.
    EXPECT_EQ(spans, (std::vector<std::pair<LONG, LONG>>{{0, 11}, {11, 19}, {19, 30}, {30, 41}}));
    EXPECT_EQ(r.bottom - r.top, 10);
    // Four items have the indexes 0 to 3; 4 is one past the end.
    EXPECT_FALSE(SendMessageW(toolbar, TB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&r)));
    auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar, TB_GETIMAGELIST, 0, 0));
    EXPECT_EQ(ImageList_GetImageCount(images), 3);

    HWND rebar = CreateWindowExW(0, REBARCLASSNAME, L"", WS_CHILD | WS_VISIBLE | CCS_NORESIZE, 0, 0,
                                 200, 30, hwnd, nullptr, nullptr, nullptr);
    HWND plain = CreateWindowExW(0, WC_STATIC, L"", WS_CHILD | WS_VISIBLE, 0, 0, 25, 14, hwnd,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(AddSimpleReBarBand(rebar, toolbar));
    ASSERT_TRUE(AddSimpleReBarBand(rebar, plain));
    struct Expected {
        HWND child;
        // The toolbar's band takes its size from the buttons, 41 being the right edge of the last
        // one, and gets a chevron. The plain window's band takes the window's own 25 x 14. The ids
        // count up from 60160 in the order of adding.
        UINT id, style, width, height;
    } expected[] = {{toolbar, 60160, RBBS_CHILDEDGE | RBBS_USECHEVRON, 41, 10},
                    {plain, 60161, RBBS_CHILDEDGE, 25, 14}};
    for (int i = 0; i < 2; ++i) {
        REBARBANDINFOW band;
        // The mask names the fields that the rebar is asked to fill in; those compared below must
        // be covered by it.
        band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_ID | RBBIM_IDEALSIZE;
        ASSERT_TRUE(SendMessageW(rebar, RB_GETBANDINFOW, static_cast<WPARAM>(i),
                                 reinterpret_cast<LPARAM>(&band)));
        EXPECT_EQ(band.hwndChild, expected[i].child);
        EXPECT_EQ(band.wID, expected[i].id);
        EXPECT_EQ(band.fStyle, expected[i].style);
        EXPECT_EQ(band.cxMinChild, expected[i].width);
        EXPECT_EQ(band.cxIdeal, expected[i].width);
        EXPECT_EQ(band.cyMinChild, expected[i].height);
    }
    // The test sets no extended style itself, so this one comes from the calls under test.
    EXPECT_EQ(SendMessageW(toolbar, TB_GETEXTENDEDSTYLE, 0, 0),
              static_cast<LRESULT>(TBSTYLE_EX_HIDECLIPPEDBUTTONS));

    // No resource: no toolbar; no bitmap: buttons without images.
    EXPECT_EQ(CreateSimpleToolBarCtrl(hwnd, 501, WS_CHILD, 78), nullptr);
    HWND bare = CreateSimpleToolBarCtrl(hwnd, 502, WS_CHILD, 79);
    ASSERT_TRUE(bare);
    EXPECT_EQ(SendMessageW(bare, TB_BUTTONCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(bare, TB_GETIMAGELIST, 0, 0), 0);

    // The toolbar's own images go with it.
    DestroyWindow(hwnd);
    // The toolbar is a child of the dialog and is destroyed with it. Its image list must go too,
    // so the handle kept from before now gives -1.
    EXPECT_EQ(ImageList_GetImageCount(images), -1);
    SetProgramResources(nullptr);
}

// Loads the same strip with different mask colours and compares a ground pixel with a middle one.
// CLR_DEFAULT takes magenta from the top left, so the corner becomes 0 and red stays; naming red
// does the reverse. RGB builds a COLORREF with red in the low byte, unlike the ARGB constants, so
// the two cannot be swapped.
TEST(SimpleBars, MaskColoursMakeTheirPixelsTransparent) {
    SetProgramResources(&kTable);
    struct Case {
        COLORREF mask;
        QRgb corner;
        QRgb middle;
    } cases[] = {
        {CLR_NONE, kMagenta, kRed},
        {CLR_DEFAULT, 0, kRed},         // the top left pixel's colour
        {RGB(255, 0, 0), kMagenta, 0},  // red given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        HIMAGELIST list = ImageList_LoadImageW(nullptr, MAKEINTRESOURCEW(500), 4, 0, c.mask,
                                               IMAGE_BITMAP, 0);
        ASSERT_EQ(ImageList_GetImageCount(list), 3);
        QImage first = qtgdi::ImageListImage(list, 0).toImage().convertToFormat(
            QImage::Format_ARGB32);
        EXPECT_EQ(first.pixel(0, 0), c.corner);
        EXPECT_EQ(first.pixel(1, 1), c.middle);
        ImageList_Destroy(list);
    }
    SetProgramResources(nullptr);
}
