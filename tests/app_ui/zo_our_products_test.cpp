/*
 * These tests check how products of the maker are listed, located and shown. A product's registry
 * key gives its folder and program file name, and from the resulting path come the installed
 * state, the version and the icon. The tests write such keys to an in-memory registry and put
 * matching files in a temporary folder, adding one piece at a time to see where a lookup stops.
 * Icons of products that are not installed come from the program's resource table, so the icon
 * tests set that table first and clear it at the end.
 */
#include "app_ui/zo_our_products.h"

#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"
#include "platform/display/image_list_qt.h"
#include "platform/display/win_image_list.h"
#include "platform/registry.h"
#include "platform/resource_module.h"
#include "platform/utf16_bytes.h"
#include "platform/wide_path.h"
#include "resources/program_resources.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <sys/stat.h>

#include <filesystem>

namespace {

// Writes one string value and creates its key if needed; a null name means the default value of
// the key. A failed assertion leaves just this helper, and the calling test goes on.
void SetText(HKEY root, const std::wstring& keyPath, const wchar_t* name,
             const std::wstring& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    std::vector<BYTE> bytes = WideToUtf16Bytes(text);
    // The stored data includes a two-byte terminator, which the size passed below counts too: the
    // five letters of \"extra\" make 12 bytes.
    bytes.insert(bytes.end(), {0, 0});
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The default value of this key holds the player's folder, and program_exe_name holds the file
// name inside it.
const wchar_t kPlayerKey[] = L"Software\\Quorrin\\Tonesphere";

class OurProductsTest : public testing::Test {
protected:
    void SetUp() override {
        UseMemoryRegistry();
        mgr_.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
    }
    void TearDown() override { UseMemoryRegistry(); }

    ZoProgramMgr mgr_;
    test::TempDir dir_;
};

}  // namespace

TEST_F(OurProductsTest, TheCompanionPlayerIsFoundOnlyWithItsProgramFile) {
    ZoOurProducts products(&mgr_);
    // A marker text: with no key at all, the call must leave the caller's path alone.
    std::wstring path = L"untouched";
    EXPECT_FALSE(products.GetProductExePath("TSP", path));
    EXPECT_EQ(path, L"untouched");
    EXPECT_FALSE(products.IsProductInstalled("TSP"));

    const std::wstring folder = dir_.Wide("player");
    SetText(HKEY_CURRENT_USER, kPlayerKey, nullptr, folder);
    EXPECT_FALSE(products.GetProductExePath("TSP", path));
    // The result is false, yet the path already holds the part that was found. Callers have to go
    // by the return value and not by a filled path.
    EXPECT_EQ(path, folder);

    SetText(HKEY_CURRENT_USER, kPlayerKey, L"program_exe_name", L"tonesphere");
    EXPECT_FALSE(products.GetProductExePath("TSP", path));
    EXPECT_EQ(path, folder + L"/tonesphere");

    std::filesystem::create_directories(dir_.path() / "player/tonesphere");
    EXPECT_FALSE(products.GetProductExePath("TSP", path));  // a folder of that name is no program
    // Clears the name, because a regular file is written under it next.
    std::filesystem::remove(dir_.path() / "player/tonesphere");

    auto program = dir_.Write("player/tonesphere", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    // The earlier failed call left this same path behind, so it is emptied to show that the
    // successful call fills it in.
    path.clear();
    EXPECT_TRUE(products.GetProductExePath("TSP", path));
    EXPECT_EQ(path, WideFromPath(program));
    EXPECT_TRUE(products.IsProductInstalled("TSP"));
    // The sevens show whether a failed call writes to its outputs.
    int major = 7, minor = 7, build = 7;
    EXPECT_FALSE(
        products.GetProductVersion("TSP", major, minor, build));  // a program without a stamp
    EXPECT_EQ(major, 7);
    EXPECT_EQ(products.GetProductIcon("TSP", true),
              nullptr);  // no image beside the program: no icon

    // A program of the maker carries its product version.
    std::filesystem::copy_file(LANG_EN_PATH, program,
                               std::filesystem::copy_options::overwrite_existing);
    // The script has been overwritten with a language library that carries the program's version
    // stamp, so the three sevens must give way to the version the tests were built with.
    ASSERT_TRUE(products.GetProductVersion("TSP", major, minor, build));
    EXPECT_EQ(major, REELSMITH_VERSION_MAJOR);
    EXPECT_EQ(minor, REELSMITH_VERSION_MINOR);
    EXPECT_EQ(build, REELSMITH_VERSION_PATCH);
}

// An installed product shows its program's icon: the image beside the program named after it.
TEST_F(OurProductsTest, AnInstalledProductShowsTheImageBesideItsProgram) {
    SetProgramResources(GetProgramResourceTable());
    ZoOurProducts products(&mgr_);
    SetText(HKEY_CURRENT_USER, kPlayerKey, nullptr, dir_.Wide("player"));
    SetText(HKEY_CURRENT_USER, kPlayerKey, L"program_exe_name", L"tonesphere");
    auto program = dir_.Write("player/tonesphere", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const std::filesystem::path image = dir_.path() / "player/tonesphere.png";
    // Returns the centre pixel and takes over the icon. The pixels are read before DestroyIcon,
    // since the image is reached through the icon. A null icon gives 0, whose red part is 0, and
    // leaves the width as it was, so both expectations fail.
    auto colourAt = [](HICON icon, long* width) -> QRgb {
        const QImage* pixels = icon ? qtgdi::IconImage(icon) : nullptr;
        if (!pixels) return 0;
        *width = pixels->width();
        const QRgb centre = pixels->pixel(pixels->width() / 2, pixels->height() / 2);
        DestroyIcon(icon);
        return centre;
    };

    // 48 pixels is neither of the expected widths, so 16 and 32 both show that the picture was
    // scaled.
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString(image.string()), "PNG"));
    for (const bool small : {true, false}) {
        long width = 0;
        // This call also fills width, so it has to stand before the check of the width.
        EXPECT_EQ(qRed(colourAt(products.GetProductIcon("TSP", small), &width)), 255);
        EXPECT_EQ(width, small ? 16 : 32);
    }

    // Not an image, or not a file that can be read without waiting: no icon, and not the
    // catalogue's icon for a product that is not installed either.
    dir_.Write("player/tonesphere.png", "not a picture");
    EXPECT_EQ(products.GetProductIcon("TSP", true), nullptr);
    std::filesystem::remove(image);
    // Opening a pipe for reading normally waits for a writer, and there is none here, so an icon
    // lookup that simply opened the file would hang the test.
    ASSERT_EQ(::mkfifo(image.c_str(), 0600), 0);
    EXPECT_EQ(products.GetProductIcon("TSP", true), nullptr);
    SetProgramResources(nullptr);
}

TEST_F(OurProductsTest, ProductsThatAreNotInstalledShowTheirIconOfTheProgram) {
    SetProgramResources(GetProgramResourceTable());
    ZoOurProducts products(&mgr_);
    // A custom product without an installation, to set against the three codes from the table
    // below.
    products.AddProduct("XT", L"Extra", 2, L"Software\\Extra", true, L"extra");
    // GetIconInfo hands out two bitmaps that the caller must delete, besides the icon itself. It
    // fails for a null icon, which gives width 0.
    auto width = [](HICON icon) -> long {
        ICONINFO info;
        if (!GetIconInfo(icon, &info)) return 0L;
        BITMAP bitmap;
        GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
        return bitmap.bmWidth;
    };
    for (const char* code : {"TSP", "RS", "SYW"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(width(products.GetProductIcon(code, true)), 16);
        EXPECT_EQ(width(products.GetProductIcon(code, false)), 32);
    }
    EXPECT_EQ(products.GetProductIcon("XT", true), nullptr);  // a custom product has none
    EXPECT_EQ(products.GetProductIcon("NOPE", true), nullptr);
    SetProgramResources(nullptr);
}

TEST_F(OurProductsTest, CustomProductsAreListedButNeverShadowTheTable) {
    ZoOurProducts products(&mgr_);
    // The two blank entries must be replaced: a list that was merely added to would have 13
    // entries instead of 11.
    std::vector<ProductInfo> list(2);
    products.ListProducts(list);
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list[0].code, "TSP");
    EXPECT_EQ(list[0].category, 0);
    EXPECT_EQ(list[2].code, "RS");
    EXPECT_EQ(list[2].name, L"Reelsmith");
    EXPECT_FALSE(list[2].custom);

    // The code TSP is already in the table. The entry is still accepted and listed, but looking up
    // the name by code further down finds the table's product.
    products.AddProduct("TSP", L"Other player", 3, L"Software\\Other", true, L"other");
    products.AddProduct("XT", L"Extra", 2, L"Software\\Extra", false, L"extra");
    products.ListProducts(list);
    ASSERT_EQ(list.size(), 13u);
    // Custom products follow the 11 of the table in the order they were added, so index 11 is the
    // second TSP and index 12 is XT.
    EXPECT_TRUE(list[11].custom);
    EXPECT_EQ(list[11].code, "TSP");

    std::wstring name = L"untouched";
    int category = -1;
    EXPECT_TRUE(products.GetProductName("TSP", name, &category));
    EXPECT_EQ(name, L"Tonesphere");
    EXPECT_EQ(category, 0);
    // The category is optional, and a null pointer skips it.
    EXPECT_TRUE(products.GetProductName("XT", name, nullptr));
    EXPECT_EQ(name, L"Extra");
    name = L"untouched";
    // Codes are compared with their case, so tsp matches nothing and the name keeps its marker.
    EXPECT_FALSE(products.GetProductName("tsp", name, &category));
    EXPECT_EQ(name, L"untouched");

    // A custom product is looked for under its own key and root, with its own file name.
    auto program = dir_.Write("extra/extra", "x");
    // XT was added with false as its fifth argument, which goes with the machine-wide root used
    // here; its file name comes from AddProduct, so no program_exe_name is written.
    SetText(HKEY_LOCAL_MACHINE, L"Software\\Extra", nullptr, dir_.Wide("extra"));
    std::wstring path;
    EXPECT_TRUE(products.GetProductExePath("XT", path));
    EXPECT_EQ(path, WideFromPath(program));
}

TEST_F(OurProductsTest, WebPagesByKind) {
    ZoOurProducts products(&mgr_);
    std::wstring url = L"old";
    // An empty product code stands for this program, so the address ends in RS.
    products.GetProductUrl(url, ProductUrlHelp, "");
    EXPECT_EQ(url, L"https://www.quorrin.example/go/help.php?p=RS");
    products.GetProductUrl(url, ProductUrlPromotion, "TSP");
    EXPECT_EQ(url, L"https://www.quorrin.example/go/learn-more.php?act=promotion&p=TSP");
    // A kind outside the known range, above or below, empties the text instead of leaving the
    // previous address in it.
    products.GetProductUrl(url, 5, "TSP");
    EXPECT_EQ(url, L"");
    products.GetProductUrl(url, -1, "TSP");
    EXPECT_EQ(url, L"");
}
