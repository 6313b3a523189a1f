// The stand-in skin library: it accepts the skin folders of the "skins" folder whose skin.ini names
// the product, loads them, and draws nothing itself: it provides no message boxes, menus or
// dialogs, so the program shows its own.

#include "app/text_convert.h"
#include "app_ui/skin_library.h"
#include "platform/product_version_stamp.h"

#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

// "key=value" lines of a skin folder's skin.ini; empty when there is none.
std::map<std::string, std::string> ReadSkinIni(const wchar_t* folder) {
    std::map<std::string, std::string> values;
    std::ifstream in(WideToUtf8(folder ? folder : L"") + "/skin.ini");
    std::string line;
    while (std::getline(in, line)) {
        // A file with Windows line ends leaves a '\r' after the split at '\n'. Kept, it would end
        // up in each value and the comparison with the product name would fail.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto equals = line.find('=');
        // The split is at the first '=', so "a=b=c" gives the key "a" and the value "b=c". Spaces
        // are kept, and a repeated key takes the later value.
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

class Resources final : public SkinResources {
public:
    void Unused0() override {}
    bool GetSkinFileInfo(const wchar_t* path, const wchar_t* productName, const wchar_t*,
                         wchar_t* displayName, int* capacity, int* placeAtBack) override {
        // Every check comes before the first write, so a refused folder leaves the caller's
        // outputs as they were.
        auto ini = ReadSkinIni(path);
        if (!productName || ini["product"] != WideToUtf8(productName) || ini["name"].empty() ||
            !displayName || !capacity || *capacity <= 0)
            return false;
        std::wstring name = Utf8ToWide(ini["name"]);
        // The capacity counts the terminator: with room for 4, "Modern" is cut to "Mod" and a
        // zero. It is at least 1 here, so the subtraction stays at 0 or above.
        std::size_t n = std::min<std::size_t>(name.size(), static_cast<std::size_t>(*capacity - 1));
        std::wmemcpy(displayName, name.data(), n);
        displayName[n] = L'\0';
        if (placeAtBack) *placeAtBack = 1;
        return true;
    }
    void Unused2() override {}
    bool LoadSkin(const wchar_t* path) override {
        // The earlier skin's colours go first, so a failed load leaves none and GetSysColor
        // answers its default for any index.
        colors_.clear();
        auto ini = ReadSkinIni(path);
        if (ini.empty()) return false;
        // The index follows the five letters of "color" and the value is hexadecimal:
        // "color15=C0C0FF" stores 0xC0C0FF under 15. Other keys are passed over.
        for (auto& [key, value] : ini)
            if (key.rfind("color", 0) == 0)
                colors_[std::atoi(key.c_str() + 5)] = std::stoul(value, nullptr, 16);
        return true;
    }
    void Unused4() override {}
    void Unused5() override {}
    bool GetCustomRect(const wchar_t*, RECT*, std::uint32_t*, std::uint32_t*, int) override {
        return false;
    }
    COLORREF GetSysColor(int index) override {
        auto it = colors_.find(index);
        // The default has three equal bytes, so it needs no swap between the two colour orders.
        if (it == colors_.end()) return 0xF0F0F0;
        // Stored as RRGGBB; a COLORREF is 0x00BBGGRR.
        COLORREF rgb = static_cast<COLORREF>(it->second);
        // Swaps the outer bytes and keeps the middle one: 0x112233 becomes 0x332211.
        return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    }
    int GetValue(std::uint32_t, int def) override { return def; }
    int GetValueByName(const wchar_t*) override { return 0; }

private:
    std::map<int, unsigned long> colors_;
};

class Engine final : public SkinEngine {
public:
    void Unused0() override {}
    SkinResources* GetResources() override { return &resources_; }
    void Unused2() override {}
    void SkinWindow(HWND, int) override {}
    void Unused4() override {}
    void Unused5() override {}
    void Unused6() override {}
    bool MessageBox(const wchar_t*, const wchar_t*, UINT, HWND, int*) override { return false; }
    bool TrackPopupMenu(int*, HMENU, UINT, int, int, HWND, LPARAM, LPARAM, LPARAM) override {
        return false;
    }
    void Unused9() override {}
    // The failure values of the Win32 calls: DialogBox answers -1, CreateDialog a null window.
    INT_PTR DialogByName(void*, const wchar_t*, HWND, int modal) override { return modal ? -1 : 0; }

private:
    Resources resources_;
};

class Library final : public SkinLibrary {
public:
    bool Initialize(int) override { return true; }
    SkinEngine* GetEngine() override { return &engine_; }
    // Callers share the one object, so it stays until zo_free deletes it.
    void Release() override {}

private:
    Engine engine_;
};

Library* g_library = nullptr;

}  // namespace

REELSMITH_STAMP_PRODUCT_VERSION();

// The version must match exactly. The first accepted call makes the library and later ones answer
// the same pointer.
extern "C" __attribute__((visibility("default"))) SkinLibrary* zo_get_interface(
    int version, IZoQueryInterface*) {
    if (version != kSkinInterfaceVersion) return nullptr;
    if (!g_library) g_library = new Library;
    return g_library;
}

// The engine and its resources are members of the library, so pointers to them end here too. The
// null lets a later zo_get_interface start anew.
extern "C" __attribute__((visibility("default"))) void zo_free() {
    delete g_library;
    g_library = nullptr;
}
