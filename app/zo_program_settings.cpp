/*
 * Stores program settings under one registry path and finds the folders for program data. Writes
 * of numbers, strings and binary values go through a common rule that tells subscribers of a key
 * about real changes; floats are stored as four bytes and take the binary route. Window placements
 * and control states are built on the same integer reads and writes, under keys beginning with
 * "Controls\". Company and product name, taken in the constructor, form both the registry path and
 * the data folders.
 */
#include "app/zo_program_settings.h"

#include "app/component_accessor.h"
#include "app/i_zo_multi_monitor.h"
#include "app/i_zo_program_info.h"
#include "app/path_utils.h"
#include "app/window_operations.h"
#include "app/zo_registry.h"
#include "platform/display/win_commctrl.h"
#include "platform/file_attributes.h"
#include "platform/known_folders.h"
#include "platform/monitors.h"
#include "platform/registry.h"
#include "platform/window_geometry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

std::vector<BYTE> FloatBytes(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return {static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8), static_cast<BYTE>(bits >> 16),
            static_cast<BYTE>(bits >> 24)};
}

// The inverse of FloatBytes. It needs at least four bytes and does not check; ReadFloat tests the
// size before calling.
float BytesFloat(const std::vector<BYTE>& bytes) {
    const std::uint32_t bits = static_cast<std::uint32_t>(bytes[0]) |
                               (static_cast<std::uint32_t>(bytes[1]) << 8) |
                               (static_cast<std::uint32_t>(bytes[2]) << 16) |
                               (static_cast<std::uint32_t>(bytes[3]) << 24);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Appends a folder level and makes it when asked; a level that cannot be made is not reported.
void AppendLevel(std::wstring& path, const std::wstring& level, bool create) {
    path += level;
    // CreateDirectoryW makes a single level, so the parent must exist already; DataFolder
    // therefore builds its path level by level.
    if (create && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryW(path.c_str(), nullptr);
}

// Pads the index to two digits: index 3 under "Controls\100\" gives "Controls\100\Column03".
// Saving and restoring must both use this form to find each other's values.
std::wstring ColumnKey(const std::wstring& base, int index) {
    wchar_t digits[16];
    std::swprintf(digits, 16, L"%02d", index);
    return base + L"Column" + digits;
}

}  // namespace

struct ZoProgramSettings::Impl {
    // The connections are kept beside the signal so that ConnectValueChanged can tell when a key
    // has no live subscriber left.
    struct Subscription {
        std::shared_ptr<ValueChangedSignal> signal;
        std::vector<boost::signals2::connection> connections;
    };

    std::map<std::wstring, Subscription> subscriptions;
    IZoQueryInterface* registry = nullptr;
    std::wstring company;
    std::wstring product;
    std::wstring basePath;
    HKEY root = HKEY_CURRENT_USER;

    // Built anew for each operation from basePath and root, so the constructor must set both
    // before the first read or write.
    ZoRegistry Store() const { return ZoRegistry(basePath, root); }

    bool Subscribed(const std::wstring& key) const { return subscriptions.count(key) != 0; }

    void Emit(const std::wstring& key) {
        auto found = subscriptions.find(key);
        if (found == subscriptions.end()) return;
        // A slot may subscribe anew and so sweep this entry: keep the signal alive for the call.
        std::shared_ptr<ValueChangedSignal> signal = found->second.signal;
        if (signal) (*signal)(key);
    }

    // The write rule of subscribed keys: an unchanged value is neither written nor signalled.
    template <class T, class Read, class Write>
    bool WriteChecked(const std::wstring& key, const T& value, Read read, Write write) {
        // Without a subscription the value is written straight away, with no read and no
        // comparison.
        if (!Subscribed(key)) return write();
        T current{};
        // A failed read counts as a change, so the first write of a missing value is stored and
        // signalled even if it equals the default of T.
        if (read(current) && current == value) return true;
        // Subscribers hear of a value only after it has been stored; a failed write signals
        // nothing.
        if (!write()) return false;
        Emit(key);
        return true;
    }

    // Yields base/company/product/ with a closing slash, or base/company/product/subFolder without
    // one. The base folder is requested with CSIDL_FLAG_CREATE even when create is false; that
    // flag governs only the levels below it. An empty string means the base could not be found.
    std::wstring DataFolder(int csidl, const std::wstring& subFolder, bool create) const {
        std::wstring path;
        if (FAILED(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, path)))
            return {};
        path += L"/";
        AppendLevel(path, company, create);
        path += L"/";
        AppendLevel(path, product, create);
        path += L"/";
        if (!subFolder.empty()) AppendLevel(path, subFolder, create);
        return path;
    }
};

ZoProgramSettings::ZoProgramSettings(IZoQueryInterface* registry)
    : impl_(std::make_unique<Impl>()) {
    impl_->registry = registry;
    auto info = ComponentAccessor<IZoProgramInfo>(registry, "ZoProgramSettings").Get();
    impl_->company = info->GetCompanyName();
    impl_->product = info->GetProductName();
    // Must follow the two names above, since GetRegistryPath puts them together.
    impl_->basePath = GetRegistryPath(nullptr);
    int currentUser = 1;
    if (registry)
        currentUser = registry->GetInitParam("ZoProgramSettings")->GetInt("CurrentUser", 1);
    // A "CurrentUser" parameter of 0 moves all settings to the machine-wide root; without a
    // registry the per-user root is used.
    impl_->root = currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

ZoProgramSettings::~ZoProgramSettings() = default;

float ZoProgramSettings::ReadFloat(const std::wstring& key, float def) {
    std::vector<BYTE> bytes;
    // A stored value of any other length is not a float written here, so the default is returned.
    if (!impl_->Store().ReadBytes(key, bytes) || bytes.size() != 4) return def;
    return BytesFloat(bytes);
}

bool ZoProgramSettings::WriteFloat(const std::wstring& key, float value) {
    // Going through the bytes makes the change test of subscribed keys bitwise: 0.0 and -0.0 count
    // as different, and a NaN with the same bits as unchanged.
    return WriteBinary(key, FloatBytes(value));
}

int ZoProgramSettings::ReadInt(const std::wstring& key, int def) {
    int value = def;
    // The default is returned explicitly on failure, so nothing depends on what a failed read
    // leaves in value.
    return impl_->Store().ReadInt(key, value) ? value : def;
}

bool ZoProgramSettings::WriteInt(const std::wstring& key, int value) {
    ZoRegistry store = impl_->Store();
    return impl_->WriteChecked(
        key, value, [&](int& current) { return store.ReadInt(key, current); },
        [&] { return store.WriteInt(key, value); });
}

std::wstring ZoProgramSettings::ReadString(const std::wstring& key, const std::wstring& def) {
    std::wstring value;
    return impl_->Store().ReadString(key, value) ? value : def;
}

bool ZoProgramSettings::WriteString(const std::wstring& key, const std::wstring& value) {
    ZoRegistry store = impl_->Store();
    return impl_->WriteChecked(
        key, value, [&](std::wstring& current) { return store.ReadString(key, current); },
        [&] { return store.WriteString(key, value); });
}

// Unlike the other writes, this one does not compare with the stored list: each successful write
// signals, even when the list is unchanged.
bool ZoProgramSettings::WriteStringList(const std::vector<std::wstring>& list,
                                        const std::wstring& key) {
    if (!impl_->Store().WriteTextList(key, list)) return false;
    impl_->Emit(key);
    return true;
}

bool ZoProgramSettings::ReadStringList(std::vector<std::wstring>& list, const std::wstring& key) {
    return impl_->Store().ReadTextList(key, list);
}

std::vector<BYTE> ZoProgramSettings::ReadBinary(const std::wstring& key,
                                                const std::vector<BYTE>& def) {
    std::vector<BYTE> bytes;
    return impl_->Store().ReadBytes(key, bytes) ? bytes : def;
}

bool ZoProgramSettings::WriteBinary(const std::wstring& key, const std::vector<BYTE>& value) {
    ZoRegistry store = impl_->Store();
    return impl_->WriteChecked(
        key, value, [&](std::vector<BYTE>& current) { return store.ReadBytes(key, current); },
        [&] { return store.WriteBytes(key, value); });
}

std::wstring ZoProgramSettings::GetAppDataFolder(const std::wstring& subFolder, bool create) {
    return impl_->DataFolder(CSIDL_APPDATA, subFolder, create);
}

std::wstring ZoProgramSettings::GetLocalAppDataFolder(const std::wstring& subFolder, bool create) {
    return impl_->DataFolder(CSIDL_LOCAL_APPDATA, subFolder, create);
}

std::wstring ZoProgramSettings::GetCommonAppDataFolder(const std::wstring& subFolder, bool create) {
    return impl_->DataFolder(CSIDL_COMMON_APPDATA, subFolder, create);
}

std::wstring ZoProgramSettings::GetRegistryPath(bool* flag) {
    if (flag) *flag = false;
    return L"Software\\" + impl_->company + L"\\" + impl_->product;
}

// Subscribing also changes how a key is written, because WriteChecked then compares before
// writing. Dead connections are swept only here, so a key whose subscribers have gone keeps that
// treatment until the next subscription to any key.
void ZoProgramSettings::ConnectValueChanged(const ValueChangedSignal::slot_type& slot,
                                            const std::wstring& key) {
    Impl::Subscription& entry = impl_->subscriptions[key];
    if (!entry.signal) entry.signal = std::make_shared<ValueChangedSignal>();
    entry.connections.push_back(entry.signal->connect(slot, boost::signals2::at_back));
    // Sweep the connections whose subscribers went away, and the keys left without any.
    for (auto it = impl_->subscriptions.begin(); it != impl_->subscriptions.end();) {
        auto& connections = it->second.connections;
        std::erase_if(connections,
                      [](const boost::signals2::connection& c) { return !c.connected(); });
        // Erasing returns the next iterator; advancing an erased one would be invalid.
        it = connections.empty() ? impl_->subscriptions.erase(it) : std::next(it);
    }
}

// The folder id is tried first; csidl serves when the id is null or its look-up fails. An empty
// string means that neither gave a path.
std::wstring ZoProgramSettings::GetKnownFolderPath(int csidl, const KNOWNFOLDERID* id) {
    std::wstring path;
    if (id && SUCCEEDED(SHGetKnownFolderPath(*id, KF_FLAG_CREATE | KF_FLAG_INIT, nullptr, path)))
        return path;
    path.clear();
    if (FAILED(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, path))) return {};
    return path;
}

std::wstring ZoProgramSettings::GetFolderDisplayName(const std::wstring& path) {
    // The name the file manager shows: the last level of an existing path.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return path;
    // Trailing slashes would leave no last level to show, so "/data/Videos/" is cut to
    // "/data/Videos" and shown as "Videos". The size limit keeps the root "/" from becoming empty.
    std::wstring trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == L'/') trimmed.pop_back();
    std::wstring name = GetFileName(trimmed);
    return name.empty() ? path : name;
}

std::wstring ZoProgramSettings::GetKnownFolderDisplayName(int csidl, const KNOWNFOLDERID* id) {
    return GetFolderDisplayName(GetKnownFolderPath(csidl, id));
}

// Positions the window but does not show it. showCmd is changed only when the window was saved
// maximised, so the caller fills it with its normal value beforehand and passes it on when showing
// the window.
void ZoProgramSettings::RestoreWindowPlacement(const std::wstring& windowName, HWND window,
                                               int* showCmd, bool positionOnly) {
    if (!IsWindow(window)) return;
    const std::wstring base = L"Controls\\" + windowName + L"\\";
    const RECT rect{ReadInt(base + L"WinPosX0", 0), ReadInt(base + L"WinPosY0", 0),
                    ReadInt(base + L"WinPosX1", 0), ReadInt(base + L"WinPosY1", 0)};
    // Missing values read as 0, so a window that was never saved has a width of 0 and is centred.
    // A damaged rectangle with its edges swapped ends up here too.
    if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0) {
        CenterWindow(window);
    } else {
        SetWindowPos(
            window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
            SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | (positionOnly ? SWP_NOSIZE : 0));
        // The saved position may lie on a monitor that is no longer connected. The check looks at
        // the window itself, so it has to come after the move.
        ComponentAccessor<IZoMultiMonitor>(impl_->registry, "ZoProgramSettings")
            .Get()
            ->EnsureWindowOnMonitor(window);
    }
    if (showCmd && ReadInt(base + L"WinMaximized", 0) != 0) *showCmd = SW_SHOWMAXIMIZED;
}

void ZoProgramSettings::SaveWindowPlacement(const std::wstring& windowName, HWND window) {
    // The rectangle of a minimised window is not its normal place, so nothing is saved and the
    // previous values stay.
    if (!IsWindow(window) || IsIconic(window)) return;
    const std::wstring base = L"Controls\\" + windowName + L"\\";
    // A maximised window keeps the rectangle of its last normal placement.
    if (IsZoomed(window)) {
        WriteInt(base + L"WinMaximized", 1);
        return;
    }
    RECT rect;
    if (!GetWindowRect(window, &rect)) return;
    // The corners are stored as absolute edges, not as a size; RestoreWindowPlacement computes
    // width and height from them.
    WriteInt(base + L"WinPosX0", rect.left);
    WriteInt(base + L"WinPosY0", rect.top);
    WriteInt(base + L"WinPosX1", rect.right);
    WriteInt(base + L"WinPosY1", rect.bottom);
    WriteInt(base + L"WinMaximized", 0);
}

// State is filed under the control's id alone, so controls with equal ids in different windows
// share their values.
void ZoProgramSettings::RestoreControlState(HWND control, ControlStateKind kind) {
    if (!IsWindow(control)) return;
    const std::wstring base = L"Controls\\" + std::to_wstring(GetWindowLongPtrW(control, GWLP_ID)) +
                              L"\\";
    if (kind == ControlStateListViewColumns) {
        HWND header = nullptr;
        // An id of zero, a style without the LVS_REPORT bit or a missing header ends the call.
        // SaveControlState applies the same test, so both sides agree on which lists have stored
        // widths.
        if (GetWindowLongPtrW(control, GWLP_ID) == 0 ||
            !(GetWindowLongPtrW(control, GWL_STYLE) & LVS_REPORT) ||
            !(header = reinterpret_cast<HWND>(SendMessageW(control, LVM_GETHEADER, 0, 0))))
            return;
        const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
        // The number of columns may have changed since the save: with 5 stored and 3 present only
        // the first 3 are set, and with none stored the loop does not run.
        const int count = std::min(columns, ReadInt(base + L"ColumnsCount", 0));
        for (int i = 0; i < count; ++i) {
            // -1 marks a width that was never stored; such a column keeps its present width.
            const int width = ReadInt(ColumnKey(base, i), -1);
            if (width != -1)
                SendMessageW(control, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i),
                             MAKELONG(LOWORD(width), 0));
        }
    } else if (kind == ControlStateListBoxSelection) {
        const LRESULT items = SendMessageW(control, LB_GETCOUNT, 0, 0);
        // An empty list has nothing to select, so the items must be added before the state is
        // restored.
        if (items <= 0) return;
        const int selection = ReadInt(base + L"CurrentSel", 0);
        // A stored index past the end falls back to the first item: 7 in a list of 4 selects 0.
        SendMessageW(control, LB_SETCURSEL, selection < items ? static_cast<WPARAM>(selection) : 0,
                     0);
    }
}

void ZoProgramSettings::SaveControlState(HWND control, ControlStateKind kind) {
    if (!IsWindow(control)) return;
    const std::wstring base = L"Controls\\" + std::to_wstring(GetWindowLongPtrW(control, GWLP_ID)) +
                              L"\\";
    if (kind == ControlStateListViewColumns) {
        HWND header = nullptr;
        if (GetWindowLongPtrW(control, GWLP_ID) == 0 ||
            !(GetWindowLongPtrW(control, GWL_STYLE) & LVS_REPORT) ||
            !(header = reinterpret_cast<HWND>(SendMessageW(control, LVM_GETHEADER, 0, 0))))
            return;
        const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
        // The count bounds the loop on restoring, so widths left over from a time with more
        // columns are not read.
        WriteInt(base + L"ColumnsCount", columns);
        for (int i = 0; i < columns; ++i)
            WriteInt(ColumnKey(base, i), static_cast<int>(SendMessageW(control, LVM_GETCOLUMNWIDTH,
                                                                       static_cast<WPARAM>(i), 0)));
    } else if (kind == ControlStateListBoxSelection) {
        const LRESULT selection = SendMessageW(control, LB_GETCURSEL, 0, 0);
        // LB_ERR means that nothing is selected; the index saved earlier is then kept.
        if (selection != LB_ERR) WriteInt(base + L"CurrentSel", static_cast<int>(selection));
    }
}
