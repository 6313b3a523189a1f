#pragma once
// What the "Destination" and "Existing Files" dialogs do, whichever of their controls a dialog
// has: the radio buttons choose where outputs go, the read-only edit shows the output folder, two
// commands browse for that folder and open it, and the combo box chooses what happens to an
// output file that exists. Every change goes straight to the destination component, whose signals
// bring the dialog (and any other view) up to date. Enter does not close the dialog. Main thread.

#include "app_ui/zo_base_logic.h"
#include "playlist/i_zo_encoding_destination.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

class IZoQueryInterface;

class DestinationLogic final : public ZoBaseLogic,
                               public std::enable_shared_from_this<DestinationLogic> {
public:
    static constexpr int kFolderEdit = 11361;
    static constexpr int kBrowseCommand = 11362;
    static constexpr int kOpenCommand = 11363;
    static constexpr int kSourceFolderRadio = 11364;
    static constexpr int kSpecificFolderRadio = 11365;
    static constexpr int kIfExistCombo = 11371;
    static constexpr int kIfExistDescription = 11372;

    // The logic with its connections to the destination component, which end with it.
    static std::shared_ptr<DestinationLogic> Create(IZoQueryInterface* registry);

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;

private:
    explicit DestinationLogic(IZoQueryInterface* registry) : registry_(registry) {}
    void ConnectSignals();

    void OnFolderTypeChanged(int type);
    void OnFolderChanged(const std::wstring& folder);
    void OnIfExistChanged(int action);
    void FillIfExistCombo();
    void BrowseForFolder();
    void OpenFolder();
    std::shared_ptr<IZoEncodingDestination> Destination() const;

    IZoQueryInterface* registry_;
    std::vector<boost::signals2::scoped_connection> connections_;
};
