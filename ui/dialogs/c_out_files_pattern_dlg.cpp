/*
 * Edits the output file-name pattern and shows the name it gives each track. The pattern travels
 * in a loop: a change of the edit, typed or made by the Insert menu, goes to IZoEncodingOutFiles,
 * whose signal comes back to SignalsHandler and renews the preview rows. Each row stores its
 * track's id as item data, so playlist signals find rows by id and not by position. The handler
 * needs the finished controls, so OnInitDialog creates it late and OnDestroy drops it first.
 */
#include "ui/dialogs/c_out_files_pattern_dlg.h"

#include "app/component_accessor.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_program_settings.h"
#include "app/i_zo_program_window.h"
#include "app/language_text.h"
#include "app/window_operations.h"
#include "platform/display/win_list_view.h"
#include "platform/display/win_menu.h"
#include "platform/display/win_window_display.h"
#include "platform/win_user.h"
#include "platform/window_geometry.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "playlist/i_zo_encoding_out_files.h"
#include "playlist/i_zo_playlist_item_meta.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "ui/shared/standard_command.h"
#include "ui/shared/window_text.h"

#include <boost/signals2/connection.hpp>

#include <vector>

namespace {

constexpr UINT kCueBannerText = 11426;
constexpr UINT kParsingErrorText = 11427;
constexpr UINT kPresetsText = 11428;
constexpr UINT kEmptyNameText = 11429;

}  // namespace

// Keeps the edit and the preview in step with the pattern, the playlist and conversion runs, from
// the dialog's initialisation to its destruction.
class COutFilesPatternDlg::SignalsHandler {
public:
    // The current pattern is fetched after its signal is connected, and the rows are built before
    // the playlist signals are, so the add and remove slots start from a filled list.
    // OnPatternChanged runs while the list is still empty and therefore only fills the edit;
    // Rebuild then computes each name once.
    SignalsHandler(IZoQueryInterface* registry, HWND dialog)
        : registry_(registry), dialog_(dialog) {
        auto queue = ComponentAccessor<IZoEncodingMgr>(registry_).Get();
        connections_.emplace_back(queue->ConnectStarted([this] { EnableEditing(false); }));
        connections_.emplace_back(
            queue->ConnectFinished([this](const bool&) { EnableEditing(true); }));
        auto names = ComponentAccessor<IZoEncodingOutFiles>(registry_).Get();
        connections_.emplace_back(names->ConnectPatternChanged(
            [this](const std::wstring& pattern) { OnPatternChanged(pattern); }));
        OnPatternChanged(names->GetPattern());
        Rebuild();
        auto playlists = Playlists();
        // Slots at the back run after those already connected there, so the preview reacts behind
        // the earlier listeners.
        const auto back = boost::signals2::at_back;
        connections_.emplace_back(playlists->ConnectItemAdded(
            [this](const ItemAddedData* added) { OnItemAdded(added); }, back));
        connections_.emplace_back(playlists->ConnectItemRemoved(
            [this](PlaylistItemId id) { DeleteRow(FindRow(id)); }, back));
        connections_.emplace_back(playlists->ConnectItemChanged(
            [this](const PlaylistItemPtr&, PlaylistItemId id) { RefreshRow(FindRow(id)); }, back));
        connections_.emplace_back(
            playlists->ConnectActivePlaylistChanged([this] { Rebuild(); }, back));
        connections_.emplace_back(
            playlists->ConnectItemsCleared([this] { DeleteAllRows(); }, back));
    }

private:
    std::shared_ptr<IZoPlaylistMgr> Playlists() const {
        return ComponentAccessor<IZoPlaylistMgr>(registry_).Get();
    }
    HWND List() const { return GetDlgItem(dialog_, kPreviewList); }

    void EnableEditing(bool on) {
        EnableWindow(GetDlgItem(dialog_, kPatternEdit), on ? TRUE : FALSE);
        EnableWindow(GetDlgItem(dialog_, kInsertButton), on ? TRUE : FALSE);
    }

    // While the user types, the edit already holds the pattern that arrives here, so its text is
    // left alone; setting it again would throw the caret back to the start. A pattern set from
    // elsewhere does differ and is written. Every name depends on the pattern, so all rows are
    // renewed in both cases.
    void OnPatternChanged(const std::wstring& pattern) {
        if (pattern == lastPattern_) return;
        HWND edit = GetDlgItem(dialog_, kPatternEdit);
        // The edit's change notification hands the same pattern back, which the component ignores.
        if (WindowText(edit) != pattern) SetWindowTextW(edit, pattern.c_str());
        lastPattern_ = pattern;
        const auto count = static_cast<int>(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; ++row) RefreshRow(row);
    }

    void RefreshRow(int row) {
        // FindRow and a failed insertion give -1, which ends here, so callers pass their result on
        // unchecked.
        if (row < 0) return;
        LVITEMW item;
        item.mask = LVIF_PARAM;
        item.iItem = row;
        if (!SendMessageW(List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return;
        auto language = ComponentAccessor<IZoMultiLanguage>(registry_).Get();
        // The error text is the default and stays when the track is gone or MakeOutputName fails.
        // A name that was made but is empty gets a text of its own, so the user can tell the two
        // cases apart.
        std::wstring text = LoadText(*language, kParsingErrorText, L"<<parsing error>>");
        if (PlaylistItemPtr track = Playlists()->GetItemById(
                static_cast<PlaylistItemId>(item.lParam))) {
            std::wstring name;
            if (ComponentAccessor<IZoEncodingOutFiles>(registry_).Get()->MakeOutputName(track,
                                                                                        name))
                text = name.empty() ? LoadText(*language, kEmptyNameText, L"<<empty string>>")
                                    : name;
        }
        LVITEMW cell;
        cell.iSubItem = 0;
        // pszText is not const, hence data(). The list view copies the text during the call, so a
        // local string is enough.
        cell.pszText = text.data();
        SendMessageW(List(), LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&cell));
    }

    // The row goes in blank with only the id, because RefreshRow reads the id back from the row to
    // find the track. The list view's own answer is used as the row number, since it can differ
    // from the position asked for.
    int InsertRow(int at, PlaylistItemId id) {
        LVITEMW item;
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = at;
        wchar_t empty[] = L"";
        item.pszText = empty;
        item.lParam = static_cast<LPARAM>(id);
        const auto row = static_cast<int>(
            SendMessageW(List(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        RefreshRow(row);
        return row;
    }

    // Searches from the top, which is what the start index -1 means, and gives -1 when no row
    // carries the id.
    int FindRow(PlaylistItemId id) const {
        LVFINDINFOW find;
        find.flags = LVFI_PARAM;
        find.lParam = static_cast<LPARAM>(id);
        return static_cast<int>(SendMessageW(List(), LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(&find)));
    }

    void DeleteRow(int row) {
        if (row >= 0) SendMessageW(List(), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
    }
    void DeleteAllRows() { SendMessageW(List(), LVM_DELETEALLITEMS, 0, 0); }

    void Rebuild() {
        DeleteAllRows();
        auto playlists = Playlists();
        // An index without an item is skipped and leaves no gap: if index 1 of 0..2 fails, the
        // item at index 2 is asked for at row 2, past the end, and the list view puts it at row 1.
        for (std::int32_t index = 0, count = playlists->GetItemCount(); index < count; ++index) {
            PlaylistItemId id = 0;
            if (playlists->GetItemAt(index, &id)) InsertRow(index, id);
        }
    }

    void OnItemAdded(const ItemAddedData* added) {
        if (!added) return;
        // A new track goes below the one named by afterItemId: found at row 4, it gives row 5.
        // With an id of 0, or one that has no row, the row count is used, which appends.
        const int after = added->afterItemId != 0 ? FindRow(added->afterItemId) : -1;
        const int at = after >= 0 ? after + 1
                                  : static_cast<int>(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0));
        InsertRow(at, added->itemId);
    }

    IZoQueryInterface* registry_;
    HWND dialog_;
    std::wstring lastPattern_;
    // Declared last and so destroyed first: the slots are disconnected while the members they use
    // still exist.
    std::vector<boost::signals2::scoped_connection> connections_;
};

COutFilesPatternDlg::COutFilesPatternDlg(IZoQueryInterface* registry) : registry_(registry) {}

// Defined here because the unique_ptr can delete SignalsHandler only where that class is complete.
COutFilesPatternDlg::~COutFilesPatternDlg() = default;

// TRUE means the message is finished with lResult as its result; FALSE leaves it to further
// processing. keys_ sees creation and destruction after the dialog's own work, and resize_ is
// offered the messages that have no case here.
BOOL COutFilesPatternDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                               LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID != 0) return FALSE;
    switch (uMsg) {
    case WM_INITDIALOG:
        OnInitDialog();
        keys_.ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult);
        // The focus was given to the Insert button.
        lResult = FALSE;
        return TRUE;
    case WM_DESTROY:
        // FALSE is returned although the work was done, so that the normal handling of the
        // destruction still follows.
        OnDestroy();
        keys_.ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult);
        return FALSE;
    case WM_COMMAND:
        if (EndsOnStandardCommand(hWnd, uMsg, wParam)) break;
        if (LOWORD(wParam) == kPatternEdit && HIWORD(wParam) == EN_CHANGE) {
            ComponentAccessor<IZoEncodingOutFiles>(registry_).Get()->SetPattern(
                WindowText(GetDlgItem(hWnd, kPatternEdit)));
        } else if (LOWORD(wParam) == kInsertButton) {
            ShowInsertMenu();
        } else {
            return FALSE;
        }
        break;
    default: return resize_.ProcessMessage(uMsg, wParam, lParam, lResult) ? TRUE : FALSE;
    }
    lResult = 0;
    return TRUE;
}

void COutFilesPatternDlg::OnInitDialog() {
    // Set up before the placement is restored, so that a size change from the restoring already
    // reaches an initialised resize_ and the controls follow it.
    resize_.Init(m_hWnd,
                 {{kPatternEdit, DialogResize::SizeX},
                  {kInsertButton, DialogResize::MoveX},
                  {kPreviewList, DialogResize::SizeX | DialogResize::SizeY}},
                 DialogResize::Options{/*gripper=*/true, /*minTrackSize=*/true});
    auto language = ComponentAccessor<IZoMultiLanguage>(registry_).Get();
    const std::wstring cue = LoadText(*language, kCueBannerText,
                                      L"Press Insert button to add a rule");
    SendDlgItemMessageW(m_hWnd, kPatternEdit, EM_SETCUEBANNER, TRUE,
                        reinterpret_cast<LPARAM>(cue.c_str()));

    HWND list = GetDlgItem(m_hWnd, kPreviewList);
    const DWORD styles = LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT;
    // The same bits serve as mask and value, so only these two styles change and the others keep
    // their state.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, styles, styles);
    LVCOLUMNW column;
    column.mask = LVCF_FMT | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    wchar_t empty[] = L"";
    column.pszText = empty;
    // The single column has to exist before the handler adds rows, as a report view shows items
    // through its columns.
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    preview_.Attach(list);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);

    int show = SW_SHOW;
    ComponentAccessor<IZoProgramSettings>(registry_).Get()->RestoreWindowPlacement(
        kPlacementName, m_hWnd, &show, false);
    // From here on signals change the controls, so the list, its column and the resizing are ready
    // by now.
    handler_ = std::make_unique<SignalsHandler>(registry_, m_hWnd);
    ComponentAccessor<IZoProgramWindow>(registry_).Get()->AddWindow(m_hWnd);
    SetFocus(GetDlgItem(m_hWnd, kInsertButton));
    // Over the owner at the size restored.
    CenterWindow(m_hWnd);
}

// The handler goes first, so that no playlist or pattern signal touches the controls during the
// rest. The placement is saved while the window still exists.
void COutFilesPatternDlg::OnDestroy() {
    handler_.reset();
    ComponentAccessor<IZoProgramSettings>(registry_).Get()->SaveWindowPlacement(kPlacementName,
                                                                                m_hWnd);
    ComponentAccessor<IZoProgramWindow>(registry_).Get()->RemoveWindow(m_hWnd);
    preview_.Detach();
}

// Builds the menu anew at each click, with the tags of group 0 at the top level, groups 1 to 3 as
// submenus and the presets last. The tags map links command ids to tag texts, since tags the meta
// component does not know are left out and an id alone does not tell the code.
void COutFilesPatternDlg::ShowInsertMenu() {
    std::map<int, TagGroup> groups;
    auto names = ComponentAccessor<IZoEncodingOutFiles>(registry_).Get();
    names->GetTagGroups(groups);
    auto meta = ComponentAccessor<IZoPlaylistItemMeta>(registry_).Get();
    std::map<UINT, std::wstring> tags;
    // Shared by all groups, so that ids stay unique across the submenus. The range 50401..50500
    // has room for 100 tags; addTags stops when it is used up, short of the first preset id.
    UINT next = kFirstTagCommand;
    // Appends the group's tags to the menu; answers how many.
    auto addTags = [&](HMENU menu, const TagGroup& group) {
        int added = 0;
        for (int code : group.codes) {
            if (next > kLastTagCommand) break;
            std::wstring description, tag;
            if (!meta->GetTagInfo(code, description, &tag)) continue;
            AppendMenuW(menu, MF_STRING, next, description.c_str());
            tags[next++] = tag;
            ++added;
        }
        return added;
    };
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    if (auto group = groups.find(0); group != groups.end()) addTags(menu, group->second);
    for (int number : {1, 2, 3}) {
        auto group = groups.find(number);
        if (group == groups.end() || group->second.codes.empty()) continue;
        HMENU sub = CreatePopupMenu();
        // A submenu that got no entry is never attached, so the parent menu would not free it and
        // it is destroyed here.
        if (addTags(sub, group->second) > 0)
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                        group->second.title.c_str());
        else DestroyMenu(sub);
    }
    std::vector<std::wstring> patterns;
    names->GetPresetPatterns(patterns);
    if (!patterns.empty()) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        HMENU sub = CreatePopupMenu();
        for (std::size_t i = 0; i < patterns.size() && i < static_cast<std::size_t>(kMaxPatterns);
             ++i)
            AppendMenuW(sub, MF_STRING, kFirstPatternCommand + i, patterns[i].c_str());
        auto language = ComponentAccessor<IZoMultiLanguage>(registry_).Get();
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                    LoadText(*language, kPresetsText, L"Presets").c_str());
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    // TPM_RETURNCMD makes the call answer the chosen id instead of sending a command. A dismissed
    // menu gives 0, which is neither a preset nor a key in tags, so the edit stays as it is.
    const auto chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                         ClampPointXToWorkArea(cursor), cursor.y, 0,
                                                         m_hWnd, nullptr));
    // Frees the attached submenus too; the choice is looked up in patterns and tags, which do not
    // need the menu.
    DestroyMenu(menu);
    HWND edit = GetDlgItem(m_hWnd, kPatternEdit);
    // A preset replaces the whole text: 50503 - 50501 = 2 picks the third one. A tag replaces only
    // the selection, or goes in at the caret when nothing is selected.
    if (chosen >= kFirstPatternCommand && chosen - kFirstPatternCommand < patterns.size()) {
        SetWindowTextW(edit, patterns[chosen - kFirstPatternCommand].c_str());
    } else if (auto tag = tags.find(chosen); tag != tags.end()) {
        SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(tag->second.c_str()));
    }
}

INT_PTR RunOutFilesPatternDialog(IZoQueryInterface* registry, HWND parent) {
    COutFilesPatternDlg dialog(registry);
    return dialog.DoModal(parent);
}
