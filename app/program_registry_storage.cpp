#include "app/program_registry_storage.h"

#include "app/text_convert.h"
#include "platform/known_folders.h"
#include "platform/program_log.h"
#include "platform/registry.h"

void UseProgramRegistryStorage(const IZoProgramInfo& info) {
    std::wstring folder;
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, folder))) {
        ReportToProgramLog(log_component::kSettings,
                           "no configuration folder (HOME is not set); settings are kept for this "
                           "run only");
        return;
    }
    folder += L"/" + std::wstring(info.GetCompanyName()) + L"/" + info.GetProductName();
    SetRegistryStorageFolder(WideToUtf8(folder));
}
