#pragma once
// The source list panel's behaviour: the track list 1301 shows the active playlist through the
// playlist view, whose notifications it receives under map 9; the status line counts the selected
// and all tracks with their durations; Select All works on the list and the panel's other commands
// go to the main window. Main thread.

#include "app/zo_base_logic.h"
#include "playlist/i_zo_playlist_view.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

class IZoQueryInterface;

class SourceLogic final : public ZoBaseLogic {
public:
    static constexpr DWORD kViewMapId = 9;

    explicit SourceLogic(IZoQueryInterface* registry);
    ~SourceLogic() override;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;
    // The text last given to the status line (which draws it itself).
    const std::wstring& StatusText() const { return statusText_; }

private:
    void OnItemCountChanged(int count);
    void OnSelectionChanged();
    void UpdateStatusText();
    void SelectAll();
    void ForwardCommand(UINT id);

    IZoQueryInterface* registry_;
    IZoPlaylistView::MessageHandler viewHandler_;
    std::wstring selectionText_;
    std::wstring totalText_;
    std::wstring statusText_;
    std::vector<boost::signals2::scoped_connection> connections_;
};
