#pragma once
// The source list panel's behaviour: the track list 1301 shows the active playlist through the
// playlist view, whose notifications it receives under map 9; the status line counts the selected
// and all tracks with their durations; the settings list 1305 shows the destination, existing-files
// rule, file-name pattern and preset, and a click on a row opens what edits it; the Hide/Show
// button folds the settings list away. The track list's context menu and its keys (Ctrl+A, Delete)
// belong to the panel: Select All works on the list, the other commands go to the main window.
// Main thread.

#include "app_ui/zo_base_logic.h"
#include "app_ui/zo_logic_filters.h"
#include "platform/display/command_bar_ctrl.h"
#include "playlist/i_zo_playlist_view.h"
#include "playlist/playlist_item.h"
#include "ui/encoding/track_totals.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

class IZoQueryInterface;
class PlayingItemMarker;
class ZoPlaylistViewEncodingMark;
struct ItemAddedData;

class SourceLogic final : public ZoBaseLogic, public ZoLogicAccel<SourceLogic> {
public:
    static constexpr DWORD kViewMapId = 9;
    static constexpr int kAcceleratorTable = 104;
    static constexpr int kContextMenu = 106;
    static constexpr int kContextMenuImages = 105;
    // Whether the settings list is shown (integer, default 1).
    static constexpr const wchar_t* kShowListSetting = L"Preset\\ShowList";

    // Registers its keys with the calling thread's message loop when the program runs one.
    explicit SourceLogic(IZoQueryInterface* registry);
    ~SourceLogic() override;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;
    // The panel's keys, for key messages meant for the track list: not for one typed into a text
    // field or into another top-level window.
    BOOL PreTranslateMessage(MSG* msg) override;

    // The text last given to the status line (which draws it itself).
    const std::wstring& StatusText() const { return statusText_; }

private:
    void OnItemAdded(const ItemAddedData* added);
    void OnItemCountChanged(int count);
    void OnSelectionChanged();
    void OnBulkAdd(bool on);
    // Counts the durations of the active playlist's tracks anew: when the panel starts and when
    // another playlist becomes active. Otherwise each track that comes or goes adds or takes away
    // its own, so that the total text costs a count change a few steps however long the list.
    void CountDurations();
    void UpdateTotalText();
    void UpdateSelectionText();
    void UpdateStatusText();
    void SelectAll();
    void ForwardCommand(UINT id);
    void OnContextMenu(int x, int y);
    void OnSettingsItemActivate(int row);
    void FillSettingsList();
    void FitSettingsColumns();
    void SetSettingValue(int row, const std::wstring& text);
    void OnDestinationChanged();
    void OnIfExistChanged(int value);
    void OnPatternChanged(const std::wstring& pattern);
    void OnCurrentPresetChanged();
    void OnEncodingStarted();
    void OnEncodingFinished();
    void OnTrackStarted(unsigned long id);
    void ToggleSettingsList();
    void ApplySettingsListVisibility();

    IZoQueryInterface* registry_;
    CMessageLoop* loop_ = nullptr;  // the loop whose keys it filters
    IZoPlaylistView::MessageHandler viewHandler_;
    std::unique_ptr<ZoPlaylistViewEncodingMark> encodingMark_;  // only during a run
    std::unique_ptr<PlayingItemMarker> playingMarker_;          // otherwise
    HWND trackList_ = nullptr;
    CCommandBarCtrl menuImages_;  // holds the context menu's images only
    std::wstring selectionText_;
    std::wstring totalText_;
    std::wstring statusText_;
    bool bulkAdd_ = false;    // between the adding component's two bulk-add notices
    DurationTotal duration_;  // of the active playlist's tracks
    std::vector<boost::signals2::scoped_connection> connections_;
};
