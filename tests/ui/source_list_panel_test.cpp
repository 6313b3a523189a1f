#include "ui/encoding/source_logic.h"

#include "app/i_zo_program_settings.h"
#include "engine/i_zo_rs_presets.h"
#include "platform/contained_window.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_gdi.h"
#include "platform/display/win_list_view.h"
#include "platform/display/win_menu.h"
#include "platform/display/win_window_display.h"
#include "platform/registry.h"
#include "platform/sys_color.h"
#include "platform/ui_script.h"
#include "platform/win_window.h"
#include "playlist/i_zo_encoding_destination.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "playlist/i_zo_encoding_out_files.h"
#include "playlist/i_zo_playlist_fill.h"
#include "playlist/i_zo_playlist_view.h"
#include "playlist/media_value_format.h"
#include "tests/support/message_counter.h"
#include "tests/support/real_input.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/dialog_steps.h"
#include "tests/ui/program_session.h"
#include "ui/encoding/c_source_dlg.h"
#include "ui/main/main_logic.h"
#include "ui/shared/command_ids.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT kTrackList = CSourceDlg::kTrackList;
constexpr UINT kSettingsList = CSourceDlg::kSettingsList;

// A program session whose source list starts with its settings list shown and no pending answers.
class SourceListPanelTest : public testing::Test {
protected:
    void SetUp() override {
        uiscript::Reset();
        session_ = std::make_unique<test::ProgramSession>();
        session_->Playlists()->ClearActivePlaylist();
        // Settings live on between sessions: an earlier run may have hidden the list.
        if (!IsWindowVisible(Control(kSettingsList)))
            SendMessageW(Control(CSourceDlg::kHideButton), BM_CLICK, 0, 0);
        session_->Pump();
    }
    void TearDown() override {
        session_.reset();
        uiscript::Reset();
    }

    HWND Panel() { return session_->Window().GetMainLogic()->MainArea().SourceList().m_window; }
    HWND Control(int id) { return GetDlgItem(Panel(), id); }
    std::wstring Text(int id) {
        wchar_t text[128] = {};
        GetWindowTextW(Control(id), text, 128);
        return text;
    }
    std::wstring Cell(int row, int column) {
        wchar_t text[256] = {};
        LVITEMW item;
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(Control(kSettingsList), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        return text;
    }
    void Activate(int row) {
        NMITEMACTIVATE nm;
        nm.hdr.hwndFrom = Control(kSettingsList);
        nm.hdr.idFrom = kSettingsList;
        nm.hdr.code = LVN_ITEMACTIVATE;
        nm.iItem = row;
        SendMessageW(Panel(), WM_NOTIFY, kSettingsList, reinterpret_cast<LPARAM>(&nm));
    }
    RECT Place(int id) {
        RECT r{};
        GetWindowRect(Control(id), &r);
        MapWindowPoints(nullptr, Panel(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    int SelectedTracks() {
        return static_cast<int>(SendMessageW(Control(kTrackList), LVM_GETSELECTEDCOUNT, 0, 0));
    }
    void Key(HWND target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(qtview::WidgetOf(target), &press);
        session_->Pump();
    }

    std::unique_ptr<test::ProgramSession> session_;
};

TEST_F(SourceListPanelTest, SettingsRowsShowTheCurrentOutputSettings) {
    ASSERT_NE(Panel(), nullptr);
    ASSERT_EQ(SendMessageW(Control(kSettingsList), LVM_GETITEMCOUNT, 0, 0), 4);
    const wchar_t* names[] = {L"Destination", L"Existing Files", L"Filename Template", L"Format"};
    for (int row = 0; row < 4; ++row) EXPECT_EQ(Cell(row, 0), names[row]);

    auto destination = GetComponent<IZoEncodingDestination>();
    destination->SetFolderType(DestinationSourceFolder);
    EXPECT_EQ(Cell(0, 1), L"Source track folder");
    destination->SetFolder(L"/tmp/out-folder");
    destination->SetFolderType(DestinationSpecificFolder);
    EXPECT_EQ(Cell(0, 1), destination->GetFolder());

    const struct {
        unsigned rule;
        const wchar_t* text;
    } rules[] = {{DestinationOverwrite, L"Overwrite"},
                 {DestinationSkip, L"Skip"},
                 {DestinationAsk, L"Ask"},
                 {DestinationAddNumber, L"Add number"}};
    for (const auto& rule : rules) {
        destination->SetIfExist(rule.rule);
        EXPECT_EQ(Cell(1, 1), rule.text) << rule.rule;
    }

    GetComponent<IZoEncodingOutFiles>()->SetPattern(L"[<Artist> - ]<Title>");
    EXPECT_EQ(Cell(2, 1), L"[<Artist> - ]<Title>");
    destination->SetFolderType(DestinationSourceFolder);
}

TEST_F(SourceListPanelTest, SettingsListFillsItsWidthRulesItsRowsAndHasABoldCaption) {
    HWND list = Control(kSettingsList);
    RECT client{};
    GetClientRect(list, &client);
    const auto names = SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0);
    EXPECT_GT(names, 0);
    EXPECT_EQ(names + SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), client.right);

    auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
    ASSERT_NE(tree, nullptr);
    QImage shot = tree->viewport()->grab().toImage();
    RECT value{};
    value.top = 1;
    value.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&value)));
    const COLORREF face = GetSysColor(15);
    const QColor grid(static_cast<int>(face & 0xFF), static_cast<int>((face >> 8) & 0xFF),
                      static_cast<int>((face >> 16) & 0xFF));
    EXPECT_EQ(shot.pixelColor(value.left, (value.top + value.bottom) / 2), grid);
    EXPECT_EQ(shot.pixelColor((value.left + value.right) / 2, value.top), grid);

    // The "Settings" caption is bold and a third larger than the display's font.
    LOGFONTW display;
    ASSERT_TRUE(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof display, &display));
    auto* caption = qobject_cast<QLabel*>(qtview::WidgetOf(Control(CSourceDlg::kSettingsTitle)));
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->font().bold());
    EXPECT_EQ(caption->font().pixelSize(), static_cast<int>(std::lround(-display.lfHeight * 1.3)));
}

TEST_F(SourceListPanelTest, FormatRowMarksAnEditedPresetAndTheMenuChoosesACataloguePreset) {
    auto presets = GetComponent<IZoRsPresets>();
    ASSERT_GT(presets->GetPresetCount(), 2);
    PresetSettings first;
    ASSERT_TRUE(presets->GetPreset(0, first));
    presets->SetCurrentPreset(first);
    const std::wstring name = presets->GetPresetDisplayName(first.name);
    EXPECT_EQ(Cell(3, 1), name);

    // An edit of the current preset (as the settings panel makes) marks the row.
    PresetSettings edited = first;
    edited.audio.mode_value += 1;
    presets->SetCurrentPreset(edited);
    EXPECT_EQ(Cell(3, 1), name + L" (modified)");

    // A click on the Format row opens the preset menu; the chosen catalogue preset becomes current
    // and the row shows its plain name.
    PresetSettings second;
    ASSERT_TRUE(presets->GetPreset(1, second));
    uiscript::PushAnswer("popup", L"2");
    Activate(3);
    EXPECT_EQ(presets->GetCurrentPreset(nullptr), second);
    EXPECT_EQ(Cell(3, 1), presets->GetPresetDisplayName(second.name));

    // The other rows open their own dialogs (or nothing), never the preset menu.
    uiscript::PushAnswer("popup", L"1");
    test::DialogSteps steps;
    const wchar_t* captions[] = {L"Destination", L"Existing Files", L"Filename Template"};
    for (int row : {0, 1, 2}) {
        steps.When(captions[row], [](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); });
        Activate(row);
    }
    Activate(7);
    EXPECT_EQ(presets->GetCurrentPreset(nullptr), second);
    EXPECT_TRUE(uiscript::TakeAnswer("popup").has_value());
}

TEST_F(SourceListPanelTest, HidingTheSettingsListGivesItsRoomToTheTrackListAndIsRemembered) {
    const RECT list = Place(kSettingsList);
    const RECT tracks = Place(kTrackList);
    EXPECT_EQ(Text(CSourceDlg::kHideButton), L"Hide");
    EXPECT_TRUE(IsWindowVisible(Control(kSettingsList)));
    // Shown: the caption row sits right above the list.
    EXPECT_EQ(Place(CSourceDlg::kHideButton).bottom, list.top);
    EXPECT_EQ(Place(CSourceDlg::kStatusLine).bottom, Place(CSourceDlg::kHideButton).top);
    EXPECT_EQ(tracks.bottom, Place(CSourceDlg::kStatusLine).top);

    SendMessageW(Control(CSourceDlg::kHideButton), BM_CLICK, 0, 0);
    session_->Pump();
    EXPECT_FALSE(IsWindowVisible(Control(kSettingsList)));
    EXPECT_EQ(Text(CSourceDlg::kHideButton), L"Show");
    EXPECT_EQ(Place(CSourceDlg::kSettingsTitle).bottom, list.bottom);
    EXPECT_EQ(Place(CSourceDlg::kHideButton).bottom, list.bottom);
    EXPECT_EQ(Place(CSourceDlg::kStatusLine).bottom, Place(CSourceDlg::kHideButton).top);
    const RECT longer = Place(kTrackList);
    EXPECT_EQ(longer.top, tracks.top);
    EXPECT_EQ(longer.bottom, tracks.bottom + (list.bottom - list.top));
    EXPECT_EQ(GetComponent<IZoProgramSettings>()->ReadInt(SourceLogic::kShowListSetting, 1), 0);

    // A resize keeps the new arrangement.
    RECT panel{};
    GetClientRect(Panel(), &panel);
    SetWindowPos(Panel(), nullptr, 0, 0, panel.right + 40, panel.bottom + 30,
                 SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Place(CSourceDlg::kHideButton).bottom, list.bottom + 30);
    EXPECT_EQ(Place(kTrackList).bottom, longer.bottom + 30);

    // The next run starts hidden; showing again puts everything back.
    session_.reset();
    session_ = std::make_unique<test::ProgramSession>();
    EXPECT_FALSE(IsWindowVisible(Control(kSettingsList)));
    EXPECT_EQ(Text(CSourceDlg::kHideButton), L"Show");
    SendMessageW(Control(CSourceDlg::kHideButton), BM_CLICK, 0, 0);
    session_->Pump();
    EXPECT_TRUE(IsWindowVisible(Control(kSettingsList)));
    EXPECT_EQ(Place(CSourceDlg::kHideButton).bottom, Place(kSettingsList).top);
    EXPECT_EQ(Place(kTrackList).bottom, Place(CSourceDlg::kStatusLine).top);
    EXPECT_EQ(GetComponent<IZoProgramSettings>()->ReadInt(SourceLogic::kShowListSetting, 0), 1);
}

// Notes how the items of each pop-up menu that opens for the window look.
class MenuWatch final : public CMessageMap {
public:
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT&, DWORD) override {
        if (msg != WM_INITMENUPOPUP) return FALSE;
        auto menu = reinterpret_cast<HMENU>(wParam);
        withImage.clear();
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            MENUITEMINFOW item;
            item.fMask = MIIM_BITMAP | MIIM_STATE | MIIM_ID;
            GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item);
            if (item.hbmpItem) withImage.push_back(item.wID);
            if (item.fState & MFS_DEFAULT) defaultItem = item.wID;
        }
        return FALSE;
    }
    std::vector<UINT> withImage;
    UINT defaultItem = 0;
};

TEST_F(SourceListPanelTest, TheTrackListsContextMenuCarriesItsCommands) {
    HWND tracks = Control(kTrackList);
    MenuWatch watch;
    CContainedWindow hook(&watch, 0);
    ASSERT_TRUE(hook.SubclassWindow(Panel()));
    auto rightClick = [&](HWND window, const wchar_t* answer) {
        uiscript::PushAnswer("popup", answer);
        SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(20, 20));
        session_->Pump();
    };
    // Select All is unavailable in the menu while the list is empty.
    rightClick(tracks, std::to_wstring(ID_SELECT_ALL).c_str());
    EXPECT_FALSE(uiscript::TakeAnswer("popup").has_value());

    session_->AddTrack(L"/v/a.mkv");
    session_->AddTrack(L"/v/b.mkv");
    session_->Pump();
    rightClick(tracks, std::to_wstring(ID_SELECT_ALL).c_str());
    EXPECT_EQ(SelectedTracks(), 2);
    // "Play" is the default item; the commands of the main toolbar show its images.
    EXPECT_EQ(watch.defaultItem, ID_PLAY_SELECTED);
    EXPECT_EQ(watch.withImage, (std::vector<UINT>{ID_ADD_FILES, ID_ADD_DIRECTORY,
                                                  ID_REMOVE_SELECTED, ID_REMOVE_ALL}));

    // A right click elsewhere in the panel shows no menu of the track list.
    rightClick(Control(kSettingsList), std::to_wstring(ID_REMOVE_ALL).c_str());
    EXPECT_EQ(session_->Playlists()->GetItemCount(), 2);
    EXPECT_TRUE(uiscript::TakeAnswer("popup").has_value());

    // Other commands go to the main window.
    rightClick(tracks, std::to_wstring(ID_REMOVE_SELECTED).c_str());
    EXPECT_EQ(session_->Playlists()->GetItemCount(), 0);
}

// How the track list's menu shows Remove Selected Tracks and Open Containing Folder as it opens,
// once the command states have brought its items up to date, and what the status line says then.
class MenuStates final : public CMessageMap {
public:
    MenuStates(HWND panel, const SourceLogic& logic) : logic_(logic) {
        hook_.SubclassWindow(panel);
    }
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD) override {
        if (msg != WM_INITMENUPOPUP) return FALSE;
        result = hook_.DefWindowProc(msg, wParam, lParam);
        auto menu = reinterpret_cast<HMENU>(wParam);
        auto enabled = [menu](UINT id) {
            return !(GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
        };
        removeSelected = enabled(ID_REMOVE_SELECTED);
        openFolder = enabled(ID_OPEN_FOLDER);
        status = logic_.StatusText();
        ++opened;
        return TRUE;
    }

    int opened = 0;
    bool removeSelected = false;
    bool openFolder = false;
    std::wstring status;

private:
    const SourceLogic& logic_;
    CContainedWindow hook_{this, 0};
};

// The menu acts on the tracks the user just chose: a right click on a track that was not selected
// (with nothing or another track selected before), the Menu key right after Down moved the
// selection, or a right click below the rows, which leaves none selected however soon the menu
// opens after the button went down and however soon the click follows Select All. Its states and
// the status line's count are those of that choice as the menu opens.
TEST_F(SourceListPanelTest, TheTrackMenuOpensWithTheStatesOfTheTracksJustChosen) {
    auto playlists = session_->Playlists();
    // Track 1 has no file, so the folder command has nothing to open for it alone.
    const std::vector<std::pair<const wchar_t*, double>> tracks = {
        {L"/v/a.mkv", 10}, {nullptr, 20}, {L"/v/c.mkv", 30}, {L"/w/d.mkv", 40}};
    for (const auto& [path, seconds] : tracks) {
        auto item = std::make_shared<PlaylistItem>();
        if (path) SetPathMeta(item->meta, path);
        SetDurationMeta(item->meta, seconds);
        playlists->AddItem(item, playlists->GetActivePlaylistId());
    }
    HWND list = Control(kTrackList);
    auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
    ASSERT_NE(tree, nullptr);
    QWidget* rows = tree->viewport();
    auto onRow = [tree](int row) { return tree->visualItemRect(tree->topLevelItem(row)).center(); };
    auto selectNone = [&] {
        LVITEMW none{};
        none.stateMask = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(&none));
    };
    auto selectFirst = [&] { test::Click(rows, onRow(0)); };
    auto selectSecond = [&] { test::Click(rows, onRow(1)); };
    auto selectAll = [&] { test::PressKey(rows, Qt::Key_A, Qt::ControlModifier); };
    const QPoint below = tree->visualItemRect(tree->topLevelItem(3)).bottomLeft() + QPoint(5, 8);
    ASSERT_LT(below.y(), rows->height());
    auto belowTheRows = [&] { test::RightClick(rows, below); };
    // The desktop asks for the menu as the button goes down; its release may come only once the
    // menu is open, and the menu then has it.
    auto belowTheRowsReleasedLate = [&] {
        QTest::mousePress(rows, Qt::RightButton, Qt::NoModifier, below);
        session_->Pump();
        QTest::mouseRelease(rows, Qt::RightButton, Qt::NoModifier, below);
    };
    struct Case {
        const char* how;
        std::function<void()> before;
        std::function<void()> choose;
        int selected;  // the row selected as the menu opens, -1 for none
    };
    const Case cases[] = {
        {"right click, nothing selected", selectNone, [&] { test::RightClick(rows, onRow(2)); }, 2},
        {"right click, another track selected", selectSecond,
         [&] { test::RightClick(rows, onRow(2)); }, 2},
        // Both keys wait in the queue: the menu comes after the selection the first one made.
        {"Down and the Menu key", selectSecond,
         [&] {
             test::PressKey(rows, Qt::Key_Down);
             test::PressKey(rows, Qt::Key_Menu);
         },
         2},
        {"right click below the rows, a track selected", selectFirst, belowTheRows, -1},
        {"right click below the rows, every track selected, released as the menu opened", selectAll,
         belowTheRowsReleasedLate, -1},
        // The click comes before the message loop handed on the keys typed before it.
        {"Ctrl+A and at once a right click below the rows", selectFirst,
         [&] {
             selectAll();
             belowTheRows();
         },
         -1},
    };
    for (const Case& c : cases) {
        SetFocus(list);
        c.before();
        session_->Pump();
        MenuStates menu(Panel(), session_->Window().GetMainLogic()->MainArea().SourceList());
        uiscript::PushAnswer("popup", L"0");
        c.choose();
        session_->Pump();
        ASSERT_EQ(menu.opened, 1) << c.how;
        const bool one = c.selected >= 0;
        EXPECT_EQ(SelectedTracks(), one ? 1 : 0) << c.how;
        EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED),
                  c.selected)
            << c.how;
        EXPECT_EQ(menu.removeSelected, one) << c.how;
        EXPECT_EQ(menu.openFolder, one) << c.how;
        EXPECT_EQ(menu.status, one ? L"Selected tracks: 1 (00:30)    Total tracks: 4 (01:40)"
                                   : L"Total tracks: 4 (01:40)")
            << c.how;
        uiscript::Reset();
    }
}

// Remove Selected takes the rows above the focused one, which is not selected, as the Delete key
// asks for it after a click on the first track, Shift+click on the middle one and Ctrl+click twice
// on the last. Each removal moves the focus up a row; the list counts its places once, when the
// burst ends, and the selection and the focus are announced once, not once a row.
TEST_F(SourceListPanelTest, RemovingRowsAboveTheFocusCountsThePlacesAndTellsTheFocusOnce) {
    constexpr int kTracks = 400;
    constexpr int kHalf = kTracks / 2;
    std::vector<PlaylistItemPtr> items;
    for (int i = 0; i < kTracks; ++i) {
        auto item = std::make_shared<PlaylistItem>();
        SetPathMeta(item->meta, L"/v/clip " + std::to_wstring(i) + L".mkv");
        SetDurationMeta(item->meta, 3.0);
        items.push_back(item);
    }
    GetComponent<IZoPlaylistFill>()->AddFiles(items, false);
    session_->Pump();
    auto playlists = session_->Playlists();
    ASSERT_EQ(playlists->GetItemCount(), kTracks);
    PlaylistItemId last = 0;
    playlists->GetItemAt(kTracks - 1, &last);
    HWND list = Control(kTrackList);
    auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
    ASSERT_NE(tree, nullptr);
    const int lastColumn = tree->columnCount() - 1;
    tree->selectionModel()->select(
        QItemSelection(tree->model()->index(0, 0), tree->model()->index(kHalf - 1, lastColumn)),
        QItemSelectionModel::ClearAndSelect);
    tree->selectionModel()->setCurrentIndex(tree->model()->index(kTracks - 1, 0),
                                            QItemSelectionModel::NoUpdate);
    session_->Pump();
    ASSERT_EQ(SelectedTracks(), kHalf);
    auto view = GetComponent<IZoPlaylistView>();
    ASSERT_EQ(view->GetFocusedItemId(), last);

    int selectionNotices = 0;
    int focusNotices = 0;
    boost::signals2::scoped_connection selection = view->ConnectSelectionChanged(
        [&] { ++selectionNotices; }, boost::signals2::at_back);
    boost::signals2::scoped_connection focus = view->ConnectFocusChanged([&] { ++focusNotices; },
                                                                         boost::signals2::at_back);
    // The last track's place, looked at as each removal is heard: it changes when the list is
    // counted anew.
    std::string lastPlace = std::to_string(kTracks);
    int countings = 0;
    boost::signals2::scoped_connection removals = playlists->ConnectItemRemoved(
        [&](PlaylistItemId) {
            const std::string place = playlists->GetItemAt(playlists->GetItemCount() - 1, nullptr)
                                          ->GetTech("pl_index_in_playlist", "");
            if (place != lastPlace) ++countings;
            lastPlace = place;
        },
        boost::signals2::at_back);

    SendMessageW(Panel(), WM_COMMAND, ID_REMOVE_SELECTED, 0);
    session_->Pump();
    ASSERT_EQ(playlists->GetItemCount(), kHalf);
    EXPECT_EQ(countings, 0);
    EXPECT_EQ(selectionNotices, 1);
    EXPECT_EQ(focusNotices, 1);
    EXPECT_EQ(view->GetFocusedItemId(), last);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED),
              kHalf - 1);
    EXPECT_EQ(playlists->GetItemAt(kHalf - 1, nullptr)->GetTech("pl_index_in_playlist", ""),
              std::to_string(kHalf));
    wchar_t number[16] = {};
    LVITEMW cell;
    cell.iSubItem = 0;
    cell.pszText = number;
    cell.cchTextMax = 16;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(kHalf - 1),
                 reinterpret_cast<LPARAM>(&cell));
    EXPECT_EQ(std::wstring(number), std::to_wstring(kHalf));
    EXPECT_EQ(session_->Window().GetMainLogic()->MainArea().SourceList().StatusText(),
              L"Total tracks: 200 (10:00)");
}

TEST_F(SourceListPanelTest, TheKeyboardReachesTheSettingsRowsAndEnterActivatesOne) {
    auto presets = GetComponent<IZoRsPresets>();
    PresetSettings first, second;
    ASSERT_TRUE(presets->GetPreset(0, first));
    ASSERT_TRUE(presets->GetPreset(1, second));
    presets->SetCurrentPreset(first);
    HWND settings = Control(kSettingsList);
    // Tab goes on from Hide to the rows; End takes the Format row, whose Enter opens the preset
    // menu as a click does.
    SetFocus(Control(CSourceDlg::kHideButton));
    test::PressKey(qtview::WidgetOf(settings), Qt::Key_Tab);
    session_->Pump();
    ASSERT_EQ(GetFocus(), settings);
    // The row the outline is on, unselected (here the first, Destination), is the focused one:
    // Enter opens its dialog.
    uiscript::PushAnswer("dialog", std::to_wstring(IDCANCEL));
    test::PressKey(qtview::WidgetOf(settings), Qt::Key_Return);
    session_->Pump();
    EXPECT_FALSE(uiscript::TakeAnswer("dialog").has_value()) << "no dialog for the outlined row";
    uiscript::Reset();
    test::PressKey(qtview::WidgetOf(settings), Qt::Key_End);
    session_->Pump();
    uiscript::PushAnswer("popup", L"2");
    test::PressKey(qtview::WidgetOf(settings), Qt::Key_Return);
    session_->Pump();
    EXPECT_EQ(presets->GetCurrentPreset(nullptr), second);
    EXPECT_FALSE(uiscript::TakeAnswer("popup").has_value());
}

TEST_F(SourceListPanelTest, DeleteAndCtrlAActOnTracksOnlyWhenTypedForTheTrackList) {
    session_->AddTrack(L"/v/a.mkv");
    session_->AddTrack(L"/v/b.mkv");
    session_->AddTrack(L"/v/c.mkv");
    session_->Pump();
    HWND tracks = Control(kTrackList);
    // A text field in the main window, as the settings panel's editable lists are.
    HWND edit = CreateWindowExW(0, WC_EDIT, L"abc", WS_CHILD | WS_VISIBLE, 0, 0, 60, 16, Panel(),
                                nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);

    Key(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedTracks(), 0);
    Key(tracks, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedTracks(), 3);

    Key(edit, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(session_->Playlists()->GetItemCount(), 3);
    Key(tracks, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(session_->Playlists()->GetItemCount(), 0);
    DestroyWindow(edit);
}

TEST_F(SourceListPanelTest, EachTrackOfARunIsScrolledIntoViewAsItStarts) {
    test::TempDir out;
    auto destination = GetComponent<IZoEncodingDestination>();
    destination->SetFolderType(DestinationSpecificFolder);
    destination->SetFolder(out.Wide());
    // More tracks than the list shows; none can be opened, so the run goes through them quickly.
    for (int i = 0; i < 40; ++i)
        session_->AddTrack(out.Wide("missing" + std::to_string(i) + ".mkv"));
    session_->Pump();
    HWND tracks = Control(kTrackList);
    ASSERT_EQ(SendMessageW(tracks, LVM_GETTOPINDEX, 0, 0), 0);
    std::vector<LRESULT> tops;
    boost::signals2::scoped_connection started =
        GetComponent<IZoEncodingMgr>()->ConnectTrackStarted(
            [&](const std::shared_ptr<PlaylistItem>&, const unsigned long&) {
                tops.push_back(SendMessageW(tracks, LVM_GETTOPINDEX, 0, 0));
            });

    SendMessageW(session_->Dialog(), WM_COMMAND, ID_CONVERT_ALL, 0);
    session_->Pump();
    ASSERT_EQ(tops.size(), 40u);
    EXPECT_EQ(tops.front(), 0);
    EXPECT_GT(tops.back(), 0);
    destination->SetFolderType(DestinationSourceFolder);
}

// One bulk add of thousands of tracks sums their durations once, not once for each track, and the
// totals stay right as tracks go.
TEST_F(SourceListPanelTest, ABulkAddSumsTheTotalsOnceAndTheyStayRightAsTracksGo) {
    const SourceLogic& panel = session_->Window().GetMainLogic()->MainArea().SourceList();
    std::vector<PlaylistItemPtr> items;
    for (int i = 0; i < 2000; ++i) {
        auto item = std::make_shared<PlaylistItem>();
        SetPathMeta(item->meta, L"/v/clip " + std::to_wstring(i) + L".mkv");
        SetDurationMeta(item->meta, 3.0);
        items.push_back(item);
    }
    {
        test::MessageCounter texts(Control(CSourceDlg::kStatusLine), WM_SETTEXT);
        GetComponent<IZoPlaylistFill>()->AddFiles(items, false);
        session_->Pump();
        EXPECT_LE(texts.count, 2);
    }
    EXPECT_EQ(panel.StatusText(), L"Total tracks: 2000 (01:40:00)");

    auto playlists = session_->Playlists();
    for (int i = 0; i < 10; ++i) {
        PlaylistItemId id = 0;
        playlists->GetItemAt(0, &id);
        playlists->RemoveItem(id);
    }
    session_->Pump();
    EXPECT_EQ(panel.StatusText(), L"Total tracks: 1990 (01:39:30)");
    SendMessageW(Panel(), WM_COMMAND, ID_SELECT_ALL, 0);
    session_->Pump();
    EXPECT_EQ(panel.StatusText(),
              L"Selected tracks: 1990 (01:39:30)    Total tracks: 1990 (01:39:30)");
    playlists->ClearActivePlaylist();
    session_->Pump();
    EXPECT_EQ(panel.StatusText(), L"Total tracks: 0 (00:00)");
}

TEST_F(SourceListPanelTest, AddedTracksAreMarkedAsEncodedByTheProgram) {
    const PlaylistItemId id = session_->AddTrack(L"/v/a.mkv");
    std::wstring encodedBy;
    ASSERT_TRUE(session_->Playlists()->GetItemById(id)->GetMeta(MetaType::EncodedBy, encodedBy));
    EXPECT_EQ(encodedBy, L"Reelsmith");
}

}  // namespace

namespace {

// Forgets what an earlier session of this run stored under the program's settings key.
void ForgetStoredKey(const wchar_t* key) {
    RegDeleteKeyW(HKEY_CURRENT_USER,
                  (std::wstring(L"Software\\Quorrin\\Reelsmith\\") + key).c_str());
}

// Where the bar between the track list and the right column stands at the next start, as a share
// of the width.
void StoreSplitterPosition(float share) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Quorrin\\Reelsmith\\General", 0, nullptr, 0,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &share, sizeof bits);
    const BYTE bytes[4] = {static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8),
                           static_cast<BYTE>(bits >> 16), static_cast<BYTE>(bits >> 24)};
    RegSetValueExW(key, L"SplitterHorzPos", 0, REG_BINARY, bytes, sizeof bytes);
    RegCloseKey(key);
}

HWND TrackListOf(test::ProgramSession& session) {
    return GetDlgItem(session.Window().GetMainLogic()->MainArea().SourceList().m_window,
                      kTrackList);
}

int ColumnWidth(HWND list, int column) {
    return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

// Drags the divider at the right edge of a column by dx pixels, as the user does with the mouse.
void DragDivider(QHeaderView* header, int column, int dx) {
    const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + dx / 2, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + dx, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge + dx, y));
}

}  // namespace

// At the program's default size, with the bar beside the track list moved left so that the widths
// the panel gives its columns do not fit, and with a few tracks, the columns fit: the file name
// column takes what the others leave and no horizontal scroll bar shows. Only a width the user
// dragged is stored, and it comes back at the next start.
TEST(TrackListColumnsTest, FitTheListAndKeepTheWidthTheUserDragged) {
    uiscript::Reset();
    ForgetStoredKey(L"Controls\\MainWindow");
    ForgetStoredKey(L"Controls\\1301");
    StoreSplitterPosition(0.5f);
    const std::vector<std::wstring> names = {L"Holiday in the mountains 2024", L"Birthday party",
                                             L"Concert recording, second night"};
    const int givenWidths = 45 + 400 + 70 + 60 + 70;
    auto expectFitted = [](HWND list, const char* what) {
        auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
        ASSERT_TRUE(tree) << what;
        QApplication::processEvents();
        RECT client{};
        GetClientRect(list, &client);
        int sum = 0;
        for (int i = 0; i < 5; ++i) sum += ColumnWidth(list, i);
        EXPECT_EQ(sum, client.right) << what;
        EXPECT_EQ(tree->header()->length(), tree->viewport()->width()) << what;
        EXPECT_FALSE(tree->horizontalScrollBar()->isVisible()) << what;
        for (int i = 0; i < 5; ++i)  // every title shows whole
            EXPECT_GT(tree->header()->sectionSize(i),
                      tree->header()->fontMetrics().horizontalAdvance(tree->headerItem()->text(i)))
                << what << " column " << i;
    };
    {
        test::ProgramSession session;
        session.Playlists()->ClearActivePlaylist();
        for (const auto& name : names) session.AddTrack(L"/v/" + name + L".mp4");
        session.Pump();
        HWND list = TrackListOf(session);
        RECT client{};
        GetClientRect(list, &client);
        ASSERT_LT(client.right, givenWidths);  // the widths the panel gives would not fit
        expectFitted(list, "first start");
        auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
        for (int row = 0; row < 3; ++row)
            EXPECT_GT(ColumnWidth(list, 1),
                      tree->fontMetrics().horizontalAdvance(QString::fromStdWString(names[row])));
    }
    int dragged = 0;
    {
        test::ProgramSession session;
        // The fitted widths were not stored as the user's: the list fits again.
        EXPECT_EQ(GetComponent<IZoProgramSettings>()->ReadInt(L"Controls\\1301\\Column01", 0), 400);
        HWND list = TrackListOf(session);
        expectFitted(list, "second start");
        auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
        const int before = ColumnWidth(list, 1);
        DragDivider(tree->header(), 1, -60);
        dragged = ColumnWidth(list, 1);
        EXPECT_EQ(dragged, before - 60);
        // The main window grows: the dragged width stays.
        RECT window{};
        GetWindowRect(session.Dialog(), &window);
        SetWindowPos(session.Dialog(), nullptr, 0, 0, window.right - window.left + 120,
                     window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
        session.Pump();
        EXPECT_EQ(ColumnWidth(list, 1), dragged);
    }
    {
        test::ProgramSession session;
        EXPECT_EQ(ColumnWidth(TrackListOf(session), 1), dragged);
    }
    ForgetStoredKey(L"Controls\\1301");
    StoreSplitterPosition(0.7f);
}
