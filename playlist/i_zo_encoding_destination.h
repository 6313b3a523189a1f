#pragma once

#include "app/component_accessor.h"

#include <boost/signals2.hpp>

#include <string>

// Where outputs go.
enum DestinationFolderType : int {
    DestinationSourceFolder = 0,    // beside each source file
    DestinationSpecificFolder = 1,  // into the one chosen folder
};

// What happens when an output file exists already.
enum DestinationIfExist : int {
    DestinationOverwrite = 0,
    DestinationSkip = 1,
    DestinationAsk = 2,
    DestinationAddNumber = 3,
};

// A stored or reported value outside its enumeration counts as the default: skip, and a specific
// folder.
inline DestinationIfExist ToIfExist(int value) {
    return value < DestinationOverwrite || value > DestinationAddNumber
               ? DestinationSkip
               : static_cast<DestinationIfExist>(value);
}
inline DestinationFolderType ToFolderType(int value) {
    return value < DestinationSourceFolder || value > DestinationSpecificFolder
               ? DestinationSpecificFolder
               : static_cast<DestinationFolderType>(value);
}

// The destination settings of a conversion run. Main thread.
class IZoEncodingDestination {
public:
    using FolderTypeChangedSignal =
        boost::signals2::signal<void(const DestinationFolderType& type)>;
    using FolderChangedSignal = boost::signals2::signal<void(const std::wstring& folder)>;
    using IfExistChangedSignal = boost::signals2::signal<void(const DestinationIfExist& action)>;

    virtual DestinationFolderType GetFolderType() = 0;
    // Values other than 0 and 1, and the current one, are ignored.
    virtual void SetFolderType(unsigned type) = 0;
    virtual boost::signals2::connection ConnectFolderTypeChanged(
        const FolderTypeChangedSignal::slot_type& slot) = 0;
    // Ends with "/" when not empty.
    virtual std::wstring GetFolder() = 0;
    // An empty folder is ignored; a trailing "/" is added.
    virtual void SetFolder(const std::wstring& folder) = 0;
    virtual boost::signals2::connection ConnectFolderChanged(
        const FolderChangedSignal::slot_type& slot) = 0;
    virtual DestinationIfExist GetIfExist() = 0;
    // Values above 3, and the current one, are ignored.
    virtual void SetIfExist(unsigned action) = 0;
    virtual boost::signals2::connection ConnectIfExistChanged(
        const IfExistChangedSignal::slot_type& slot) = 0;
    virtual ~IZoEncodingDestination() = default;
};

class ZoEncodingDestinationEmpty final : public IZoEncodingDestination {
public:
    DestinationFolderType GetFolderType() override { return DestinationSourceFolder; }
    void SetFolderType(unsigned) override {}
    boost::signals2::connection ConnectFolderTypeChanged(
        const FolderTypeChangedSignal::slot_type&) override {
        return {};
    }
    std::wstring GetFolder() override { return {}; }
    void SetFolder(const std::wstring&) override {}
    boost::signals2::connection ConnectFolderChanged(
        const FolderChangedSignal::slot_type&) override {
        return {};
    }
    DestinationIfExist GetIfExist() override { return DestinationSkip; }
    void SetIfExist(unsigned) override {}
    boost::signals2::connection ConnectIfExistChanged(
        const IfExistChangedSignal::slot_type&) override {
        return {};
    }
};

template <>
struct ComponentTraits<IZoEncodingDestination> {
    static constexpr const char* kName = "ZoEncodingDestination";
    using Empty = ZoEncodingDestinationEmpty;
};
