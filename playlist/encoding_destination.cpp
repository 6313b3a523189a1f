/*
 * Holds three output choices, the folder, the folder type and the rule for existing files, each
 * kept in a member that is filled at construction. The setters share one path: they ignore an
 * unusable or unchanged value, then update the member, write the setting and fire the signal.
 * Listeners therefore hear only of real changes, and the getters already return the new value by
 * then.
 */
#include "playlist/encoding_destination.h"

#include "app/i_zo_program_settings.h"
#include "platform/known_folders.h"

namespace {

constexpr char kUseKey[] = "ZoEncodingDestination";
constexpr wchar_t kIfExistKey[] = L"Destination\\IfExist";
constexpr wchar_t kTypeKey[] = L"Destination\\Type";
constexpr wchar_t kFolderKey[] = L"Destination\\Folder";

// Gives folders one form, so that "/out" and "/out/" compare equal in SetFolder; an empty string
// stays empty instead of becoming the root.
void EnsureTrailingSeparator(std::wstring& folder) {
    if (!folder.empty() && folder.back() != L'/') folder += L'/';
}

}  // namespace

EncodingDestination::EncodingDestination(IZoQueryInterface* registry) : registry_(registry) {
    auto settings = ComponentAccessor<IZoProgramSettings>(registry_, kUseKey).Get();
    ifExist_ = ToIfExist(settings->ReadInt(kIfExistKey, DestinationSkip));

    // The first source that is not empty wins: the stored setting, the init parameter, then the
    // music folder. A fallback is kept in memory only; the setting is not written until SetFolder
    // gets a different folder.
    folder_ = settings->ReadString(kFolderKey, L"");
    auto params = registry_ ? registry_->GetInitParam(kUseKey) : nullptr;
    if (folder_.empty() && params) folder_ = params->GetString("DefaultFolder", L"");
    if (folder_.empty()) folder_ = settings->GetKnownFolderPath(CSIDL_MYMUSIC, &FOLDERID_Music);
    EnsureTrailingSeparator(folder_);

    // OnlySpecific overrides the stored type without rewriting it, so the setting keeps its value
    // for a run without the parameter.
    if (params && params->GetInt("OnlySpecific", 0) != 0) {
        folderType_ = DestinationSpecificFolder;
    } else {
        folderType_ = ToFolderType(settings->ReadInt(kTypeKey, DestinationSpecificFolder));
    }
}

DestinationFolderType EncodingDestination::GetFolderType() { return folderType_; }

void EncodingDestination::SetFolderType(unsigned type) {
    if (type > 1 || static_cast<int>(type) == folderType_) return;
    folderType_ = static_cast<DestinationFolderType>(type);
    ComponentAccessor<IZoProgramSettings>(registry_, kUseKey)
        .Get()
        ->WriteInt(kTypeKey, folderType_);
    folderTypeChanged_(folderType_);
}

boost::signals2::connection EncodingDestination::ConnectFolderTypeChanged(
    const FolderTypeChangedSignal::slot_type& slot) {
    return folderTypeChanged_.connect(slot);
}

std::wstring EncodingDestination::GetFolder() { return folder_; }

void EncodingDestination::SetFolder(const std::wstring& folder) {
    if (folder.empty()) return;
    std::wstring value = folder;
    EnsureTrailingSeparator(value);
    if (value == folder_) return;
    folder_ = value;
    ComponentAccessor<IZoProgramSettings>(registry_, kUseKey)
        .Get()
        ->WriteString(kFolderKey, folder_);
    folderChanged_(folder_);
}

boost::signals2::connection EncodingDestination::ConnectFolderChanged(
    const FolderChangedSignal::slot_type& slot) {
    return folderChanged_.connect(slot);
}

DestinationIfExist EncodingDestination::GetIfExist() { return ifExist_; }

void EncodingDestination::SetIfExist(unsigned action) {
    // The parameter is unsigned, so one upper bound is enough: -1 arrives as a huge number and is
    // refused, leaving the rule as it was.
    if (action > 3 || static_cast<int>(action) == ifExist_) return;
    ifExist_ = static_cast<DestinationIfExist>(action);
    ComponentAccessor<IZoProgramSettings>(registry_, kUseKey)
        .Get()
        ->WriteInt(kIfExistKey, ifExist_);
    ifExistChanged_(ifExist_);
}

boost::signals2::connection EncodingDestination::ConnectIfExistChanged(
    const IfExistChangedSignal::slot_type& slot) {
    return ifExistChanged_.connect(slot);
}

std::wstring GetLocalizedFolderName(const std::wstring& path) { return path; }
