/*
 * Loads an optional skin library, lists the skin files it recognises, and sends message boxes,
 * menus, dialogs, colours and custom rectangles through it. InitSkins does the set-up: it loads
 * the library, builds the list, picks the saved skin and sets active_, which the box, menu, dialog
 * and rectangle calls test before using the engine. Without an active skin, boxes and menus fall
 * back to the system's, rectangles to stored values, and the dialog calls return the value that
 * makes the factories in zo_logic_window.h build their own dialog.
 */
#include "app_ui/zo_ui_mgr.h"

#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_program_info.h"
#include "app/i_zo_program_settings.h"
#include "app/path_utils.h"
#include "platform/display/win_menu.h"
#include "platform/display/win_shell_ui.h"
#include "platform/dynamic_library.h"
#include "platform/module_file.h"
#include "platform/wide_path.h"

#include <filesystem>

namespace {

constexpr const wchar_t* kSkinLibrary = L"skin_controls.so";
constexpr const wchar_t* kCurrentSkinKey = L"Skin\\Current";
constexpr int kNameCapacity = 128;

}  // namespace

ZoUiMgr::ZoUiMgr(IZoQueryInterface* registry)
    : registry_(registry), libraryPath_(MakeModuleRelativePath(kSkinLibrary)) {}

ZoUiMgr::~ZoUiMgr() {
    UnloadLibrary();
    customRects_.clear();
    current_.clear();
    skins_.clear();
}

// Null when no library is loaded or its interface has no engine. Callers ask anew each time, as
// UnloadLibrary ends the life of what stands behind the pointer.
SkinResources* ZoUiMgr::Resources() const {
    SkinEngine* engine = root_ ? root_->GetEngine() : nullptr;
    return engine ? engine->GetResources() : nullptr;
}

// The order matters: the interface is released and zo_free called while the library's code is
// still mapped, and FreeLibrary comes last.
void ZoUiMgr::UnloadLibrary() {
    if (!library_) return;
    if (root_) root_->Release();
    root_ = nullptr;
    if (auto release = reinterpret_cast<SkinLibraryFree>(GetProcAddress(library_, "zo_free")))
        release();
    FreeLibrary(library_);
    library_ = nullptr;
}

// Ends with library_ and root_ both set or both null, so testing root_ is enough elsewhere. A
// library already loaded is unloaded first.
void ZoUiMgr::LoadLibrary() {
    // The changed error mode covers just the load; there is no early return, so the previous mode
    // is always put back.
    UINT previous = SetErrorMode(0x8003);
    UnloadLibrary();
    library_ = LoadLibraryW(libraryPath_.c_str());
    auto entry = library_ ? reinterpret_cast<SkinLibraryEntry>(
                                GetProcAddress(library_, "zo_get_interface"))
                          : nullptr;
    root_ = entry ? entry(kSkinInterfaceVersion, registry_) : nullptr;
    if (root_ && !root_->Initialize(0)) {
        root_ = nullptr;
        if (auto release = reinterpret_cast<SkinLibraryFree>(GetProcAddress(library_, "zo_free")))
            release();
    }
    // Covers a missing entry point, an entry that returned null and a failed Initialize alike.
    if (!root_ && library_) {
        FreeLibrary(library_);
        library_ = nullptr;
    }
    SetErrorMode(previous);
}

void ZoUiMgr::ListSkins() {
    SkinResources* resources = Resources();
    if (!resources) return;
    std::wstring product = ComponentAccessor<IZoProgramInfo>(registry_).Get()->GetProductName();
    std::wstring language =
        ComponentAccessor<IZoMultiLanguage>(registry_).Get()->GetCurrentLanguage().GetKey();
    std::error_code error;
    // A missing folder sets error and the loop does not run; a failure while advancing ends it,
    // keeping the skins found so far.
    std::filesystem::directory_iterator it(PathFromWide(MakeModuleRelativePath(L"skins/")), error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::wstring path = WideFromPath(it->path());
        wchar_t name[kNameCapacity] = {};
        // Passed by address, so it is set afresh for each file.
        int capacity = kNameCapacity;
        int placeAtBack = 0;
        if (!resources->GetSkinFileInfo(path.c_str(), product.c_str(), language.c_str(), name,
                                        &capacity, &placeAtBack))
            continue;
        name[kNameCapacity - 1] = L'\0';
        SkinEntry skin{name, path};
        // Adding at the front reverses the order found: A then B gives B, A. The front entry is
        // what InitSkins falls back to, so a skin that asks for the back is chosen by default only
        // if no other precedes it.
        if (placeAtBack) skins_.push_back(skin);
        else skins_.push_front(skin);
    }
}

// False when no skin is available or the chosen one cannot be loaded; active_ and current_ are
// then left as they were.
bool ZoUiMgr::InitSkins() {
    auto params = registry_->GetInitParam("ZoUiMgr");
    if (params->GetInt("UseSkins", 1) != 0) {
        LoadLibrary();
        if (root_) ListSkins();
    }
    // The empty path marks the native look, which needs no library. With UseSkins 0 and UseNative
    // 1 it is the only entry added, and it leaves active_ false.
    if (params->GetInt("UseNative", 0) != 0) skins_.push_back(SkinEntry{L"Classic Windows", L""});
    std::wstring wanted = ComponentAccessor<IZoProgramSettings>(registry_).Get()->ReadString(
        kCurrentSkinKey, L"");
    if (skins_.empty()) return false;
    const SkinEntry* chosen = &skins_.front();
    // A saved name that is no longer listed leaves the front entry chosen.
    for (const SkinEntry& skin : skins_)
        if (skin.name == wanted) {
            chosen = &skin;
            break;
        }
    if (!chosen->path.empty()) {
        SkinResources* resources = Resources();
        if (!resources || !resources->LoadSkin(chosen->path.c_str())) return false;
    }
    active_ = !chosen->path.empty();
    current_ = chosen->name;
    return true;
}

// A null owner becomes the main window and a null caption the full product name. The plain box
// also appears when the engine declines to show its own.
int ZoUiMgr::MessageBox(const wchar_t* text, UINT type, HWND owner, const wchar_t* caption) {
    if (!owner) owner = ComponentAccessor<IZoBaseProgramStuff>(registry_).Get()->GetMainWindow();
    std::wstring title =
        caption ? caption
                : ComponentAccessor<IZoProgramInfo>(registry_).Get()->GetFullProductName();
    if (active_ && root_) {
        int result = 0;
        if (root_->GetEngine()->MessageBox(text, title.c_str(), type, owner, &result))
            return result;
    }
    // The plain box is centred on its owner by the display.
    return MessageBoxW(owner, text, title.c_str(), type);
}

int ZoUiMgr::TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND window, LPARAM extra1,
                            LPARAM extra2, LPARAM extra3) {
    if (active_ && root_) {
        int result = 0;
        if (root_->GetEngine()->TrackPopupMenu(&result, menu, flags, x, y, window, extra1, extra2,
                                               extra3))
            return result;
    }
    // The global qualifier keeps this from resolving to the method itself. The three extra values
    // reach only the engine.
    return ::TrackPopupMenu(menu, flags, x, y, 0, window, nullptr);
}

// With an active skin only the skin is asked, under a name such as "Custom\?Id=5", and rectangles
// stored by SetCustomRect are not consulted. Without one, an unknown id leaves both outputs
// untouched.
bool ZoUiMgr::GetCustomRect(std::uint32_t id, RECT& rect, std::uint32_t& flags) {
    if (active_ && Resources()) {
        std::wstring name = L"Custom\\?Id=" + std::to_wstring(id);
        std::uint32_t key = id;
        return Resources()->GetCustomRect(name.c_str(), &rect, &flags, &key, 0);
    }
    auto it = customRects_.find(id);
    if (it == customRects_.end()) return false;
    rect = it->second.rect;
    flags = it->second.flags;
    return true;
}

void ZoUiMgr::SetCustomRect(std::uint32_t id, int left, int top, int right, int bottom,
                            std::uint32_t flags) {
    customRects_[id] = CustomRect{RECT{left, top, right, bottom}, flags};
}

// RunLogicDialog takes -1 as "no skinned dialog" and runs its own instead. The final 1 asks the
// engine for a modal dialog, the 0 in CreateModelessDialog for a modeless one.
INT_PTR ZoUiMgr::DoModalDialog(ZoBaseLogic* logic, UINT dialogId, HWND parent) {
    if (!active_ || !root_) return -1;
    std::wstring name = L"Custom/Dialog?id=" + std::to_wstring(dialogId);
    return root_->GetEngine()->DialogByName(logic, name.c_str(), parent, 1);
}

HWND ZoUiMgr::CreateModelessDialog(ZoBaseLogic* logic, UINT dialogId, HWND parent) {
    if (!active_ || !root_) return nullptr;
    std::wstring name = L"Custom/Dialog?id=" + std::to_wstring(dialogId);
    return reinterpret_cast<HWND>(root_->GetEngine()->DialogByName(logic, name.c_str(), parent, 0));
}

void ZoUiMgr::SkinWindow(HWND window, LPARAM) {
    if (active_ && root_) root_->GetEngine()->SkinWindow(window, 1);
}

void ZoUiMgr::NoOp(LPARAM, LPARAM) {}
std::wstring ZoUiMgr::GetCurrentSkin() { return current_; }

void ZoUiMgr::GetSkinNames(std::vector<std::wstring>& names) {
    names.clear();
    for (const SkinEntry& skin : skins_) names.push_back(skin.name);
}

// Unlisted names are ignored. The skin file itself is not loaded here: the name is saved under the
// key InitSkins reads when it chooses.
void ZoUiMgr::SetCurrentSkin(const std::wstring& name) {
    bool listed = false;
    for (const SkinEntry& skin : skins_) listed |= skin.name == name;
    if (!listed) return;
    current_ = name;
    ComponentAccessor<IZoProgramSettings>(registry_).Get()->WriteString(kCurrentSkinKey, name);
    // Signalled last, so a slot that calls GetCurrentSkin or reads the setting already gets the
    // new name.
    skinChanged_(name);
}

// Dropping the returned connection does not disconnect the slot; a receiver that goes away first
// has to disconnect it.
boost::signals2::connection ZoUiMgr::ConnectSkinChanged(const SkinChangedSignal::slot_type& slot) {
    return skinChanged_.connect(slot);
}

COLORREF ZoUiMgr::GetSysColor(int index) {
    if (SkinResources* resources = Resources()) return resources->GetSysColor(index);
    return ::GetSysColor(index);
}

int ZoUiMgr::GetSkinValue(std::uint32_t id, int def) {
    if (SkinResources* resources = Resources()) return resources->GetValue(id, def);
    return def;
}

// There is no default to pass, so 0 can also mean that no skin resources are loaded.
int ZoUiMgr::GetSkinValueByName(const std::wstring& name) {
    if (SkinResources* resources = Resources()) return resources->GetValueByName(name.c_str());
    return 0;
}
