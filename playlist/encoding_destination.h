#pragma once

#include "app/i_zo_query_interface.h"
#include "playlist/i_zo_encoding_destination.h"

#include <string>

// The destination component: "Destination\IfExist", "Destination\Type" and "Destination\Folder",
// read once at construction and written on every change.
class EncodingDestination final : public IZoEncodingDestination {
public:
    explicit EncodingDestination(IZoQueryInterface* registry);

    DestinationFolderType GetFolderType() override;
    void SetFolderType(unsigned type) override;
    boost::signals2::connection ConnectFolderTypeChanged(
        const FolderTypeChangedSignal::slot_type& slot) override;
    std::wstring GetFolder() override;
    void SetFolder(const std::wstring& folder) override;
    boost::signals2::connection ConnectFolderChanged(
        const FolderChangedSignal::slot_type& slot) override;
    DestinationIfExist GetIfExist() override;
    void SetIfExist(unsigned action) override;
    boost::signals2::connection ConnectIfExistChanged(
        const IfExistChangedSignal::slot_type& slot) override;

private:
    IZoQueryInterface* registry_;
    FolderTypeChangedSignal folderTypeChanged_;
    FolderChangedSignal folderChanged_;
    IfExistChangedSignal ifExistChanged_;
    DestinationIfExist ifExist_ = DestinationSkip;
    DestinationFolderType folderType_ = DestinationSpecificFolder;
    std::wstring folder_;
};

// The name the desktop shows for a folder. Linux desktops keep no separate localized names: the
// user's folders are named in the user's language on disk, so the path is its own display name.
std::wstring GetLocalizedFolderName(const std::wstring& path);
