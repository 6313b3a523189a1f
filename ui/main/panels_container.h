#pragma once
// Panels of a logic's dialog: each panel is a logic with its own dialog, laid exactly over a
// placeholder control of the owner's dialog and kept there whenever the placeholder moves or
// changes size. Panel ids run from 1001; the placeholders route their messages here under their
// panel id. Main thread.

#include "platform/contained_window.h"
#include "platform/msg_map.h"

#include <functional>
#include <map>
#include <memory>

class IZoUiMgr;
class ZoBaseLogic;

class PanelsContainer : public CMessageMap {
public:
    // Makes the panel's dialog for its logic as a child of the parent; null when it cannot.
    using DialogFactory =
        std::function<HWND(const std::shared_ptr<ZoBaseLogic>& logic, HWND parent, IZoUiMgr* skin)>;

    static constexpr int kFirstPanelId = 1001;
    static constexpr int kLastPanelId = 2000;

    PanelsContainer() = default;
    PanelsContainer(const PanelsContainer&) = delete;
    PanelsContainer& operator=(const PanelsContainer&) = delete;
    ~PanelsContainer();

    // Stores the logic under the lowest free id from 1001 and answers that id.
    int AddPanel(std::shared_ptr<ZoBaseLogic> logic);
    std::shared_ptr<ZoBaseLogic> GetPanelLogic(int panelId) const;
    // Null when the panel has no window.
    HWND GetPanelWindow(int panelId) const;

    // Creates the panel's dialog with the factory in the owner's window and puts it over the
    // placeholder control, which is hidden. A panel whose dialog could not be made stays empty.
    void CreatePanel(int panelId, HWND owner, int placeholderId, DialogFactory factory,
                     IZoUiMgr* skin);
    // The same for a window the owner made itself.
    void AttachPanelWindow(HWND panel, int panelId, HWND owner, int placeholderId);
    // Moves the panel's window onto its placeholder; nothing when it is there already.
    void LayoutPanel(int panelId);
    // Forgets the panel windows and releases the placeholders; the logics stay.
    void DestroyPanels();

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;

private:
    std::map<int, HWND> windows_;
    std::map<int, std::shared_ptr<ZoBaseLogic>> logics_;
    std::map<int, std::unique_ptr<CContainedWindow>> placeholders_;
};
