#pragma once
// Resources in the program's own compiled form: dialog templates (dialog units), menus,
// accelerator tables, string tables, bitmaps, icons and toolbars, looked up by numeric id in a
// module. The program's own
// table answers for a null module; a language library exports its table under
// "zo_resource_table" (a function answering a pointer to it), and what it lacks is taken from the
// program's table.

#include "platform/win_types.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct DialogItemTemplate {
    const wchar_t* className = nullptr;
    const wchar_t* text = nullptr;
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    const wchar_t* caption = nullptr;
    const wchar_t* fontName = nullptr;
    WORD fontSize = 8;
    const DialogItemTemplate* items = nullptr;
    int itemCount = 0;
};

// One entry of a menu template: MF_POPUP opens a sub-menu whose entries follow, MF_END closes the
// current level after the entry that carries it.
struct MenuItemTemplate {
    UINT flags = 0;
    UINT id = 0;
    const wchar_t* text = nullptr;
};

struct MenuTemplate {
    int id = 0;
    const MenuItemTemplate* items = nullptr;
    int itemCount = 0;
};

struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};

struct AcceleratorTemplate {
    int id = 0;
    const ACCEL* entries = nullptr;
    int entryCount = 0;
};

struct StringTemplate {
    UINT id = 0;
    const wchar_t* text = nullptr;
};

// Pixels as 0xAARRGGBB words (not premultiplied), rows top down.
struct ImageTemplate {
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = nullptr;
};

struct BitmapTemplate {
    int id = 0;
    const ImageTemplate* image = nullptr;
};

// One image for each size the icon comes in.
struct IconTemplate {
    int id = 0;
    const ImageTemplate* images = nullptr;
    int imageCount = 0;
};

// A toolbar: its buttons' image size and, in order, their command ids (0 for a separator). The
// images are the bitmap of the same id, one a button, separators taking none.
struct ToolbarTemplate {
    int id = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    const WORD* items = nullptr;
    int itemCount = 0;
};

// Bytes kept as they are, under a type name ("PNG").
struct DataTemplate {
    int id = 0;
    const wchar_t* type = nullptr;
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
};

struct ResourceTable {
    const DialogTemplate* dialogs = nullptr;
    int dialogCount = 0;
    const MenuTemplate* menus = nullptr;
    int menuCount = 0;
    const AcceleratorTemplate* accelerators = nullptr;
    int acceleratorCount = 0;
    const StringTemplate* strings = nullptr;
    int stringCount = 0;
    const BitmapTemplate* bitmaps = nullptr;
    int bitmapCount = 0;
    const IconTemplate* icons = nullptr;
    int iconCount = 0;
    const ToolbarTemplate* toolbars = nullptr;
    int toolbarCount = 0;
    const DataTemplate* data = nullptr;
    int dataCount = 0;
};

using ResourceTableFunction = const ResourceTable* (*)();

// Resource names are ids made into pointers, as MAKEINTRESOURCEW makes them.
inline const wchar_t* MAKEINTRESOURCEW(int id) {
    return reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}
inline int ResourceId(const wchar_t* name) {
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(name) & 0xFFFF);
}

// The program's own table; set once at start, before windows are made. Not owned.
void SetProgramResources(const ResourceTable* table);
// Null when neither the module nor the program has the resource. Any thread.
const DialogTemplate* FindDialogTemplate(HINSTANCE module, int id);
const MenuTemplate* FindMenuTemplate(HINSTANCE module, int id);
const AcceleratorTemplate* FindAcceleratorTemplate(HINSTANCE module, int id);
const BitmapTemplate* FindBitmapTemplate(HINSTANCE module, int id);
const IconTemplate* FindIconTemplate(HINSTANCE module, int id);
const ToolbarTemplate* FindToolbarTemplate(HINSTANCE module, int id);
// A resource of bytes, found by id and type name as the Windows calls find it: FindResourceW
// (the module's, else the program's; null when neither has it), then LoadResource and
// LockResource for its bytes, which live as long as the module, and SizeofResource for their count.
struct HRSRC__;
using HRSRC = const HRSRC__*;
using HGLOBAL = const void*;
HRSRC FindResourceW(HINSTANCE module, const wchar_t* name, const wchar_t* type);
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
const void* LockResource(HGLOBAL data);
DWORD SizeofResource(HINSTANCE module, HRSRC resource);

// The string of the module only (no fallback), or null when it has none.
const wchar_t* FindModuleString(HINSTANCE module, UINT id);

// Copies the string (the module's, else the program's) into the buffer, cut to fit with its NUL,
// and answers its length; 0 when there is no such string. With a size of 0 the buffer receives a
// pointer to the read-only text instead. Any thread.
int LoadStringW(HINSTANCE module, UINT id, wchar_t* buffer, int size);
