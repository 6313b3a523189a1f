/*
 * Chooses the folder the registry's hives are stored in and later words the reason why settings
 * will not last. A flag set by the first step is read by the second, so the notice is meaningful
 * only after the folder was chosen.
 */
#include "app/program_registry_storage.h"

#include "app/text_convert.h"
#include "platform/known_folders.h"
#include "platform/program_log.h"
#include "platform/registry.h"

namespace {

// Set when the entry point found no configuration folder to keep the hives in.
bool g_noConfigurationFolder = false;

constexpr wchar_t kNotKept[] = L": changes to the settings will not be kept";

}  // namespace

void UseProgramRegistryStorage(const IZoProgramInfo& info) {
    std::wstring folder;
    g_noConfigurationFolder = false;
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, folder))) {
        g_noConfigurationFolder = true;
        ReportToProgramLog(log_component::kSettings,
                           "no configuration folder (no home, or it cannot be made); settings are "
                           "kept for this run only");
        return;
    }
    // With "/home/u/.config", maker "M" and product "P" this gives "/home/u/.config/M/P".
    folder += L"/" + std::wstring(info.GetCompanyName()) + L"/" + info.GetProductName();
    SetRegistryStorageFolder(WideToUtf8(folder));
}

std::wstring SettingsStorageNotice() {
    // The first reason that applies is the one reported; a missing folder comes first, as it
    // concerns every hive.
    if (g_noConfigurationFolder)
        return std::wstring(L"There is no folder to keep the settings in") + kNotKept;
    const std::string readOnly = ReadOnlyRegistryFile(HKEY_CURRENT_USER);
    if (!readOnly.empty())
        return L"The settings file " + Utf8ToWide(readOnly) + L" is read-only" + kNotKept;
    // Filled by the call below with the cause shown in brackets.
    std::string reason;
    const std::string unused = UnusedRegistryFile(HKEY_CURRENT_USER, &reason);
    if (!unused.empty())
        return L"The settings file " + Utf8ToWide(unused) + L" cannot be used (" +
               Utf8ToWide(reason) + L"); it is left as it is" + kNotKept;
    return {};
}
