/*
 * Declares the settings store as a thin shell over a hidden implementation. Callers work through
 * the IZoProgramSettings interface, while the state and the registry details sit behind impl_, so
 * a change to them does not alter this header. The calls come in pairs that use the same key or
 * window name: what a Write or Save call stores, the matching Read or Restore call looks up.
 */
#pragma once

#include "app/i_zo_program_settings.h"
#include "app/i_zo_query_interface.h"

#include <memory>

// The settings store: typed values under Software\<maker>\<product> of the current user's registry
// (of the local machine when the initialisation parameter "CurrentUser" is 0), window placements,
// list-control states and the program's data folders. Every read goes to the registry; nothing is
// cached but the base path. Main thread.
class ZoProgramSettings final : public IZoProgramSettings {
public:
    explicit ZoProgramSettings(IZoQueryInterface* registry);
    // Has to be defined where Impl is a complete type, because destroying impl_ deletes an Impl
    // and this header just forward-declares it.
    ~ZoProgramSettings() override;
    ZoProgramSettings(const ZoProgramSettings&) = delete;
    ZoProgramSettings& operator=(const ZoProgramSettings&) = delete;

    // The scalar, string and binary reads return a plain value with no success flag, so a caller
    // that must tell a stored value from the fallback has to pass a fallback it can recognise.
    float ReadFloat(const std::wstring& key, float def) override;
    bool WriteFloat(const std::wstring& key, float value) override;
    int ReadInt(const std::wstring& key, int def) override;
    bool WriteInt(const std::wstring& key, int value) override;
    std::wstring ReadString(const std::wstring& key, const std::wstring& def) override;
    bool WriteString(const std::wstring& key, const std::wstring& value) override;
    // The two list calls take the list before the key, the reverse of the other value calls.
    bool WriteStringList(const std::vector<std::wstring>& list, const std::wstring& key) override;
    bool ReadStringList(std::vector<std::wstring>& list, const std::wstring& key) override;
    std::vector<BYTE> ReadBinary(const std::wstring& key, const std::vector<BYTE>& def) override;
    bool WriteBinary(const std::wstring& key, const std::vector<BYTE>& value) override;
    void RestoreWindowPlacement(const std::wstring& windowName, HWND window, int* showCmd,
                                bool positionOnly) override;
    void SaveWindowPlacement(const std::wstring& windowName, HWND window) override;
    void RestoreControlState(HWND control, ControlStateKind kind) override;
    void SaveControlState(HWND control, ControlStateKind kind) override;
    std::wstring GetAppDataFolder(const std::wstring& subFolder, bool create) override;
    std::wstring GetLocalAppDataFolder(const std::wstring& subFolder, bool create) override;
    std::wstring GetCommonAppDataFolder(const std::wstring& subFolder, bool create) override;
    std::wstring GetRegistryPath(bool* flag) override;
    void ConnectValueChanged(const ValueChangedSignal::slot_type& slot,
                             const std::wstring& key) override;
    std::wstring GetKnownFolderPath(int csidl, const KNOWNFOLDERID* id) override;
    std::wstring GetFolderDisplayName(const std::wstring& path) override;
    std::wstring GetKnownFolderDisplayName(int csidl, const KNOWNFOLDERID* id) override;

private:
    struct Impl;
    // Sole owner of the implementation; with copying deleted, two stores cannot share one.
    std::unique_ptr<Impl> impl_;
};
