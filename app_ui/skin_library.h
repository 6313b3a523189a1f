#pragma once
// What the skin manager calls in the skin library, a shared library found beside the program. Its
// export "zo_get_interface" (SkinLibraryEntry) is called with kSkinInterfaceVersion and the
// registry and answers the root object or null; "zo_free" (SkinLibraryFree), when exported, is
// called right before the library is unloaded. Operations marked unused keep their slots.
// Main thread.

#include "platform/win_types.h"

#include <cstdint>

class IZoQueryInterface;

constexpr int kSkinInterfaceVersion = 4;

class SkinResources {
public:
    virtual void Unused0() = 0;
    // True when the path is a skin for the product; displayName (zero-filled, capacity characters)
    // receives its name and placeAtBack whether it is listed after those found before.
    virtual bool GetSkinFileInfo(const wchar_t* path, const wchar_t* productName,
                                 const wchar_t* languageKey, wchar_t* displayName, int* capacity,
                                 int* placeAtBack) = 0;
    virtual void Unused2() = 0;
    virtual bool LoadSkin(const wchar_t* path) = 0;
    virtual void Unused4() = 0;
    virtual void Unused5() = 0;
    virtual bool GetCustomRect(const wchar_t* name, RECT* rect, std::uint32_t* flags,
                               std::uint32_t* id, int zero) = 0;
    virtual COLORREF GetSysColor(int index) = 0;
    virtual int GetValue(std::uint32_t id, int def) = 0;
    virtual int GetValueByName(const wchar_t* name) = 0;

protected:
    ~SkinResources() = default;
};

class SkinEngine {
public:
    virtual void Unused0() = 0;
    virtual SkinResources* GetResources() = 0;
    virtual void Unused2() = 0;
    virtual void SkinWindow(HWND window, int mode) = 0;
    virtual void Unused4() = 0;
    virtual void Unused5() = 0;
    virtual void Unused6() = 0;
    // True when the library showed the box; its button id in *result.
    virtual bool MessageBox(const wchar_t* text, const wchar_t* caption, UINT type, HWND owner,
                            int* result) = 0;
    // True when the library handled the menu; its answer in *result.
    virtual bool TrackPopupMenu(int* result, HMENU menu, UINT flags, int x, int y, HWND window,
                                LPARAM extra1, LPARAM extra2, LPARAM extra3) = 0;
    virtual void Unused9() = 0;
    // The dialog's result (modal) or window (modeless); -1 (modal) or 0 (modeless) when the library
    // does not provide that dialog.
    virtual INT_PTR DialogByName(void* logic, const wchar_t* name, HWND parent, int modal) = 0;

protected:
    ~SkinEngine() = default;
};

class SkinLibrary {
public:
    virtual bool Initialize(int flags) = 0;
    virtual SkinEngine* GetEngine() = 0;
    virtual void Release() = 0;

protected:
    ~SkinLibrary() = default;
};

using SkinLibraryEntry = SkinLibrary* (*)(int version, IZoQueryInterface* registry);
using SkinLibraryFree = void (*)();
