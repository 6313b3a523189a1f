/*
 * Ties three maps together by panel id: the logic, its window and the subclassed placeholder it
 * covers. Attaching a window fills the last two, and from then on size and move messages of the
 * placeholder come back through ProcessWindowMessage and pull the panel along. DestroyPanels
 * empties those two but keeps the logics, so the same ids can be attached again.
 */
#include "ui/main/panels_container.h"

#include "platform/display/win_dialog.h"
#include "platform/display/win_window_display.h"
#include "platform/win_window.h"

PanelsContainer::~PanelsContainer() {
    // Placeholders are released before the logics, so no message is routed here for a panel whose
    // logic is already gone.
    DestroyPanels();
    logics_.clear();
}

int PanelsContainer::AddPanel(std::shared_ptr<ZoBaseLogic> logic) {
    // With 1001 and 1002 taken, the search ends at 1003.
    int id = kFirstPanelId;
    while (logics_.count(id)) ++id;
    logics_[id] = std::move(logic);
    return id;
}

std::shared_ptr<ZoBaseLogic> PanelsContainer::GetPanelLogic(int panelId) const {
    auto it = logics_.find(panelId);
    return it == logics_.end() ? nullptr : it->second;
}

HWND PanelsContainer::GetPanelWindow(int panelId) const {
    auto it = windows_.find(panelId);
    return it == windows_.end() ? nullptr : it->second;
}

void PanelsContainer::CreatePanel(int panelId, HWND owner, int placeholderId, DialogFactory factory,
                                  IZoUiMgr* skin) {
    // An empty factory counts as a failed one: the null window is still attached, which hides the
    // placeholder and leaves its area blank.
    HWND panel = factory ? factory(GetPanelLogic(panelId), owner, skin) : nullptr;
    AttachPanelWindow(panel, panelId, owner, placeholderId);
}

void PanelsContainer::AttachPanelWindow(HWND panel, int panelId, HWND owner, int placeholderId) {
    windows_[panelId] = panel;
    // A panel is a part of its container's dialog: Tab runs through its controls with the rest.
    if (panel)
        SetWindowLongPtrW(
            panel, GWL_EXSTYLE,
            GetWindowLongPtrW(panel, GWL_EXSTYLE) | static_cast<LONG_PTR>(WS_EX_CONTROLPARENT));
    // The panel id doubles as the message map id; it is how ProcessWindowMessage learns which
    // placeholder a message belongs to.
    auto placeholder = std::make_unique<CContainedWindow>(this, static_cast<DWORD>(panelId));
    if (HWND control = GetDlgItem(owner, placeholderId)) {
        placeholder->SubclassWindow(control);
        // A hidden control keeps its rectangle and can still be moved and sized, so it goes on
        // serving as the panel's frame.
        ShowWindow(control, SW_HIDE);
    }
    placeholders_[panelId] = std::move(placeholder);
    // Needs both map entries made above, and runs before the panel is shown so that it appears in
    // its final place.
    LayoutPanel(panelId);
    if (panel) ShowWindow(panel, SW_SHOW);
}

void PanelsContainer::LayoutPanel(int panelId) {
    HWND panel = GetPanelWindow(panelId);
    auto it = placeholders_.find(panelId);
    if (!panel || it == placeholders_.end() || !it->second->m_hWnd) return;
    RECT r{}, w{};
    // Both rectangles are in screen coordinates, so they compare directly although the windows
    // differ. For a placeholder at (100, 50)-(300, 250) and a panel at (100, 50)-(200, 150), the
    // corner matches and only the size is set, to 200 by 200.
    GetWindowRect(it->second->m_hWnd, &r);
    GetWindowRect(panel, &w);
    if (r.left == w.left && r.top == w.top && r.right == w.right && r.bottom == w.bottom) return;
    UINT flags = SWP_NOZORDER;
    if (r.left == w.left && r.top == w.top) flags |= SWP_NOMOVE;
    if (r.right - r.left == w.right - w.left && r.bottom - r.top == w.bottom - w.top)
        flags |= SWP_NOSIZE;
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // SetWindowPos takes a child's position in its parent's client coordinates, so the screen
    // corners are converted first.
    MapWindowPoints(nullptr, GetParent(panel), corners, 2);
    SetWindowPos(panel, nullptr, corners[0].x, corners[0].y, corners[1].x - corners[0].x,
                 corners[1].y - corners[0].y, flags);
}

void PanelsContainer::DestroyPanels() {
    // Only the handles are forgotten; the windows are not destroyed here. With them gone first, a
    // message arriving while the placeholders are released finds no panel to move.
    windows_.clear();
    for (auto& [id, placeholder] : placeholders_)
        if (placeholder->m_hWnd) placeholder->UnsubclassWindow();
    placeholders_.clear();
}

BOOL PanelsContainer::ProcessWindowMessage(HWND, UINT uMsg, WPARAM, LPARAM, LRESULT& lResult,
                                           DWORD dwMsgMapID) {
    const int panelId = static_cast<int>(dwMsgMapID);
    if (panelId < kFirstPanelId || panelId > kLastPanelId) return FALSE;
    if (uMsg == WM_SIZE || uMsg == WM_MOVE) {
        LayoutPanel(panelId);
        lResult = 0;
    }
    // The placeholder's own procedure still sees the message.
    return FALSE;
}
