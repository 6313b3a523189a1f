#pragma once

#include "app/component_accessor.h"
#include "app/i_zo_settings.h"
#include "platform/win_structs.h"
#include "platform/win_types.h"

#include <boost/signals2.hpp>

#include <string>
#include <vector>

// What RestoreControlState and SaveControlState keep of a control; any other value does nothing.
enum ControlStateKind : int {
    ControlStateListViewColumns = 0,
    ControlStateListBoxSelection = 1,
};

// The program's settings, window placements, list-control states and data folders. Main thread.
class IZoProgramSettings : public IZoSettings {
public:
    using ValueChangedSignal = boost::signals2::signal<void(const std::wstring& key)>;

    // Does nothing for a window that does not exist. *showCmd (when given) becomes SW_SHOWMAXIMIZED
    // when the window was saved maximised and is left alone otherwise.
    virtual void RestoreWindowPlacement(const std::wstring& windowName, HWND window, int* showCmd,
                                        bool positionOnly) = 0;
    virtual void SaveWindowPlacement(const std::wstring& windowName, HWND window) = 0;
    virtual void RestoreControlState(HWND control, ControlStateKind kind) = 0;
    virtual void SaveControlState(HWND control, ControlStateKind kind) = 0;
    // The maker's and product's folder under the application-data folder, ending with a slash when
    // subFolder is empty; empty when the base folder is unknown. Folders are made when create is
    // set.
    virtual std::wstring GetAppDataFolder(const std::wstring& subFolder, bool create) = 0;
    virtual std::wstring GetLocalAppDataFolder(const std::wstring& subFolder, bool create) = 0;
    virtual std::wstring GetCommonAppDataFolder(const std::wstring& subFolder, bool create) = 0;
    // "Software\<maker>\<product>"; *flag (when given) is set to false.
    virtual std::wstring GetRegistryPath(bool* flag) = 0;
    // The slot is called with the key after each write that changes the key's value. The store
    // never disconnects it: the subscriber tracks its own lifetime in the slot.
    virtual void ConnectValueChanged(const ValueChangedSignal::slot_type& slot,
                                     const std::wstring& key) = 0;
    // Empty when the folder is unknown.
    virtual std::wstring GetKnownFolderPath(int csidl, const KNOWNFOLDERID* id) = 0;
    // The path itself when it has no display name of its own.
    virtual std::wstring GetFolderDisplayName(const std::wstring& path) = 0;
    virtual std::wstring GetKnownFolderDisplayName(int csidl, const KNOWNFOLDERID* id) = 0;
};

// Not final: test doubles derive from it and answer only what they need.
class ZoProgramSettingsEmpty : public IZoProgramSettings {
public:
    float ReadFloat(const std::wstring&, float def) override { return def; }
    bool WriteFloat(const std::wstring&, float) override { return false; }
    int ReadInt(const std::wstring&, int def) override { return def; }
    bool WriteInt(const std::wstring&, int) override { return false; }
    std::wstring ReadString(const std::wstring&, const std::wstring& def) override { return def; }
    bool WriteString(const std::wstring&, const std::wstring&) override { return false; }
    bool WriteStringList(const std::vector<std::wstring>&, const std::wstring&) override {
        return false;
    }
    bool ReadStringList(std::vector<std::wstring>&, const std::wstring&) override { return false; }
    std::vector<BYTE> ReadBinary(const std::wstring&, const std::vector<BYTE>& def) override {
        return def;
    }
    bool WriteBinary(const std::wstring&, const std::vector<BYTE>&) override { return false; }
    void RestoreWindowPlacement(const std::wstring&, HWND, int*, bool) override {}
    void SaveWindowPlacement(const std::wstring&, HWND) override {}
    void RestoreControlState(HWND, ControlStateKind) override {}
    void SaveControlState(HWND, ControlStateKind) override {}
    std::wstring GetAppDataFolder(const std::wstring&, bool) override { return {}; }
    std::wstring GetLocalAppDataFolder(const std::wstring&, bool) override { return {}; }
    std::wstring GetCommonAppDataFolder(const std::wstring&, bool) override { return {}; }
    std::wstring GetRegistryPath(bool*) override { return {}; }
    void ConnectValueChanged(const ValueChangedSignal::slot_type&, const std::wstring&) override {}
    std::wstring GetKnownFolderPath(int, const KNOWNFOLDERID*) override { return {}; }
    std::wstring GetFolderDisplayName(const std::wstring& path) override { return path; }
    std::wstring GetKnownFolderDisplayName(int, const KNOWNFOLDERID*) override { return {}; }
};

template <>
struct ComponentTraits<IZoProgramSettings> {
    static constexpr const char* kName = "ZoProgramSettings";
    using Empty = ZoProgramSettingsEmpty;
};
