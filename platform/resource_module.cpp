/*
 * Looks up compiled resources by numeric id in read-only tables. Templates and byte resources are
 * sought first in the table a module exports, then in the program's table, which
 * SetProgramResources puts in g_program. Every answer points into one of those tables, so nothing
 * is allocated or freed here. Strings take two steps: FindModuleString looks in one table only,
 * and LoadStringW adds the step to the program's table and the copy into the caller's buffer.
 */
#include "platform/resource_module.h"

#include "platform/dynamic_library.h"

#include <atomic>
#include <cstring>
#include <cwchar>
#include <initializer_list>

namespace {

// Null until SetProgramResources runs; until then a lookup with a null module finds nothing.
std::atomic<const ResourceTable*> g_program{nullptr};

const ResourceTable* TableOf(HINSTANCE module) {
    if (!module) return g_program.load();
    // The export is looked up again on each call. A module without it has no table, and the Find
    // functions then go on to the program's.
    auto function = reinterpret_cast<ResourceTableFunction>(
        GetProcAddress(module, "zo_resource_table"));
    return function ? function() : nullptr;
}

template <class T>
const T* FindIn(const T* list, int count, int id) {
    // A kind the table leaves out has a null list and ends the loop at once. Of two entries with
    // the same id the first wins.
    for (int i = 0; list && i < count; ++i)
        if (list[i].id == id) return &list[i];
    return nullptr;
}

// The module's own table first, then the program's.
template <class T>
const T* FindTemplate(HINSTANCE module, int id, const T* ResourceTable::*list,
                      int ResourceTable::*count) {
    for (const ResourceTable* t : {TableOf(module), g_program.load()})
        if (t)
            if (const T* found = FindIn(t->*list, t->*count, id)) return found;
    return nullptr;
}

}  // namespace

void SetProgramResources(const ResourceTable* table) { g_program = table; }

const DialogTemplate* FindDialogTemplate(HINSTANCE module, int id) {
    return FindTemplate(module, id, &ResourceTable::dialogs, &ResourceTable::dialogCount);
}

const MenuTemplate* FindMenuTemplate(HINSTANCE module, int id) {
    return FindTemplate(module, id, &ResourceTable::menus, &ResourceTable::menuCount);
}

const AcceleratorTemplate* FindAcceleratorTemplate(HINSTANCE module, int id) {
    return FindTemplate(module, id, &ResourceTable::accelerators, &ResourceTable::acceleratorCount);
}

const BitmapTemplate* FindBitmapTemplate(HINSTANCE module, int id) {
    return FindTemplate(module, id, &ResourceTable::bitmaps, &ResourceTable::bitmapCount);
}

const IconTemplate* FindIconTemplate(HINSTANCE module, int id) {
    return FindTemplate(module, id, &ResourceTable::icons, &ResourceTable::iconCount);
}

const ToolbarTemplate* FindToolbarTemplate(HINSTANCE module, int id) {
    return FindTemplate(module, id, &ResourceTable::toolbars, &ResourceTable::toolbarCount);
}

HRSRC FindResourceW(HINSTANCE module, const wchar_t* name, const wchar_t* type) {
    if (!type) return nullptr;
    // Only the low 16 bits of the pointer are used; name is never read as text.
    const int id = ResourceId(name);
    for (const ResourceTable* t : {TableOf(module), g_program.load()}) {
        for (int i = 0; t && t->data && i < t->dataCount; ++i) {
            const DataTemplate& entry = t->data[i];
            if (entry.id == id && entry.type && std::wcscmp(entry.type, type) == 0)
                return reinterpret_cast<HRSRC>(&entry);
        }
    }
    return nullptr;
}

// The handle is the DataTemplate entry itself, so there is nothing to load and the module is not
// needed.
HGLOBAL LoadResource(HINSTANCE, HRSRC resource) { return resource; }

const void* LockResource(HGLOBAL data) {
    return data ? static_cast<const DataTemplate*>(data)->bytes : nullptr;
}

DWORD SizeofResource(HINSTANCE, HRSRC resource) {
    return resource ? static_cast<DWORD>(reinterpret_cast<const DataTemplate*>(resource)->size) : 0;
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
    // A null module has already searched the program's table, so only a real module gets the
    // second look.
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
    // One place is kept for the NUL: a text of 10 characters in a buffer of 8 gives n = 7, with
    // the NUL at index 7.
    int n = std::min(length, size - 1);
    std::wmemcpy(buffer, text, static_cast<std::size_t>(n));
    buffer[n] = L'\0';
    return n;
}
