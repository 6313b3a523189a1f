#include "platform/resource_module.h"

#include "platform/dynamic_library.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<const ResourceTable*> g_program{nullptr};

const ResourceTable* TableOf(HINSTANCE module) {
    if (!module) return g_program.load();
    auto function = reinterpret_cast<ResourceTableFunction>(GetProcAddress(module, "zo_resource_table"));
    return function ? function() : nullptr;
}

template <class T>
const T* FindIn(const T* list, int count, int id) {
    for (int i = 0; list && i < count; ++i)
        if (list[i].id == id) return &list[i];
    return nullptr;
}

const DialogTemplate* DialogIn(const ResourceTable* t, int id) {
    return t ? FindIn(t->dialogs, t->dialogCount, id) : nullptr;
}
const MenuTemplate* MenuIn(const ResourceTable* t, int id) { return t ? FindIn(t->menus, t->menuCount, id) : nullptr; }
const AcceleratorTemplate* AccelIn(const ResourceTable* t, int id) {
    return t ? FindIn(t->accelerators, t->acceleratorCount, id) : nullptr;
}
const BitmapTemplate* BitmapIn(const ResourceTable* t, int id) {
    return t ? FindIn(t->bitmaps, t->bitmapCount, id) : nullptr;
}
const IconTemplate* IconIn(const ResourceTable* t, int id) { return t ? FindIn(t->icons, t->iconCount, id) : nullptr; }
const ToolbarTemplate* ToolbarIn(const ResourceTable* t, int id) {
    return t ? FindIn(t->toolbars, t->toolbarCount, id) : nullptr;
}

}  // namespace

void SetProgramResources(const ResourceTable* table) { g_program = table; }

const DialogTemplate* FindDialogTemplate(HINSTANCE module, int id) {
    if (auto* found = DialogIn(TableOf(module), id)) return found;
    return DialogIn(g_program.load(), id);
}

const MenuTemplate* FindMenuTemplate(HINSTANCE module, int id) {
    if (auto* found = MenuIn(TableOf(module), id)) return found;
    return MenuIn(g_program.load(), id);
}

const AcceleratorTemplate* FindAcceleratorTemplate(HINSTANCE module, int id) {
    if (auto* found = AccelIn(TableOf(module), id)) return found;
    return AccelIn(g_program.load(), id);
}

const BitmapTemplate* FindBitmapTemplate(HINSTANCE module, int id) {
    if (auto* found = BitmapIn(TableOf(module), id)) return found;
    return BitmapIn(g_program.load(), id);
}

const IconTemplate* FindIconTemplate(HINSTANCE module, int id) {
    if (auto* found = IconIn(TableOf(module), id)) return found;
    return IconIn(g_program.load(), id);
}

const ToolbarTemplate* FindToolbarTemplate(HINSTANCE module, int id) {
    if (auto* found = ToolbarIn(TableOf(module), id)) return found;
    return ToolbarIn(g_program.load(), id);
}

const wchar_t* FindModuleString(HINSTANCE module, UINT id) {
    const ResourceTable* t = TableOf(module);
    if (!t) return nullptr;
    for (int i = 0; i < t->stringCount; ++i)
        if (t->strings[i].id == id) return t->strings[i].text;
    return nullptr;
}

int LoadStringW(HINSTANCE module, UINT id, wchar_t* buffer, int size) {
    const wchar_t* text = FindModuleString(module, id);
    if (!text && module) text = FindModuleString(nullptr, id);
    if (!buffer) return 0;
    if (!text) {
        if (size > 0) buffer[0] = L'\0';
        return 0;
    }
    int length = static_cast<int>(std::wcslen(text));
    if (size == 0) {
        *reinterpret_cast<const wchar_t**>(buffer) = text;
        return length;
    }
    int n = std::min(length, size - 1);
    std::wmemcpy(buffer, text, static_cast<std::size_t>(n));
    buffer[n] = L'\0';
    return n;
}
