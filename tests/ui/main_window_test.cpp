#include "ui/dispatch_window.h"

#include "app/component_accessor.h"
#include "app/i_zo_program_settings.h"
#include "app/i_zo_ui_update.h"
#include "app/zo_program_mgr.h"
#include "engine/ff_info.h"
#include "engine/i_zo_rs_presets.h"
#include "platform/contained_window.h"
#include "platform/current_app_module.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_image_list.h"
#include "platform/display/win_list_view.h"
#include "platform/display/win_menu.h"
#include "platform/display/win_rebar.h"
#include "platform/display/win_window_display.h"
#include "platform/monitors.h"
#include "platform/resource_module.h"
#include "platform/ui_script.h"
#include "platform/wide_path.h"
#include "platform/win_cursor.h"
#include "platform/win_sync.h"
#include "platform/win_window.h"
#include "playlist/i_zo_encoding_destination.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "playlist/playlist_item.h"
#include "program/registration/component_registration.h"
#include "resources/program_resources.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"
#include "tests/support/wait_until.h"
#include "tests/ui/program_session.h"
#include "tests/ui/road_session.h"
#include "ui/c_log_dlg.h"
#include "ui/encoding/c_source_dlg.h"
#include "ui/main/c_splitter_area_dlg.h"
#include "ui/main/c_toolbar_dlg.h"
#include "ui/main/convert_tracks_command.h"
#include "ui/main/main_logic.h"
#include "ui/shared/command_ids.h"
#include "ui/shared/use_aero_ui.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// One run of the program inside the test, with the main window's bars and status text.
class ProgramSession : public test::ProgramSession {
public:
    HWND ToolBar() { return Window().GetMainLogic()->GetBar()->GetToolBar(); }
    std::wstring Status() {
        wchar_t text[256] = {};
        GetDlgItemTextW(Dialog(), MainLogic::kStatusText, text, 256);
        return text;
    }
    void UpdateStates() { GetComponent<IZoUiUpdate>()->UpdateNow(false); }
};

TEST(MainWindowTest, StartsIntoTheVisibleMainWindowWithItsBars) {
    ProgramSession session;
    HWND dialog = session.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsWindowVisible(dialog));
    wchar_t title[64] = {};
    GetWindowTextW(dialog, title, 64);
    EXPECT_STREQ(title, L"Reelsmith");

    // The tool bar shows five commands: no "Convert checked tracks".
    HWND toolBar = session.ToolBar();
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(SendMessageW(toolBar, TB_BUTTONCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessageW(toolBar, TB_COMMANDTOINDEX, ID_CONVERT_CHECKED, 0), -1);
    EXPECT_EQ(SendMessageW(toolBar, TB_COMMANDTOINDEX, ID_CONVERT_ALL, 0), 4);
    // Its images are the resource's 41 x 32 strip; the button of "Convert all tracks" keeps
    // image 5 of the six although its neighbour went.
    TBBUTTON convertAll;
    ASSERT_TRUE(SendMessageW(toolBar, TB_GETBUTTON, 4, reinterpret_cast<LPARAM>(&convertAll)));
    EXPECT_EQ(convertAll.idCommand, ID_CONVERT_ALL);
    EXPECT_EQ(convertAll.iBitmap, 5);
    auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(toolBar, TB_GETIMAGELIST, 0, 0));
    EXPECT_EQ(ImageList_GetImageCount(images), 6);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    EXPECT_EQ(cx, 41);
    EXPECT_EQ(cy, 32);
    // The menu bar shows the dispatch window's menu, with the image of "Log".
    CToolbarDlg* bar = session.Window().GetMainLogic()->GetBar();
    HWND menuBar = bar->GetMenuBar();
    ASSERT_NE(menuBar, nullptr);
    // The gap that puts the menus at the right edge, Tools, Playback and Help.
    EXPECT_EQ(SendMessageW(menuBar, TB_BUTTONCOUNT, 0, 0), 4);
    EXPECT_NE(bar->GetCommandBar().GetCommandImage(ID_SHOW_LOG), nullptr);
    // Both sit in the rebar as locked bands, the tool bar first.
    HWND rebar = bar->GetRebar();
    ASSERT_EQ(SendMessageW(rebar, RB_GETBANDCOUNT, 0, 0), 2);
    for (int i = 0; i < 2; ++i) {
        REBARBANDINFOW band;
        band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_ID;
        SendMessageW(rebar, RB_GETBANDINFOW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&band));
        EXPECT_EQ(band.hwndChild, i == 0 ? toolBar : menuBar);
        EXPECT_EQ(band.wID, 60160u + static_cast<UINT>(i));
        EXPECT_TRUE(band.fStyle & RBBS_NOGRIPPER);
    }
}

TEST(MainWindowTest, TheWindowsCarryTheProgramIconAndTheDialogItsOwnCopies) {
    ProgramSession session;
    HWND dispatch = session.Window().GetHwnd();
    for (WPARAM which : {ICON_BIG, ICON_SMALL}) {
        auto own = reinterpret_cast<HICON>(SendMessageW(dispatch, WM_GETICON, which, 0));
        auto hosted = reinterpret_cast<HICON>(SendMessageW(session.Dialog(), WM_GETICON, which, 0));
        ASSERT_NE(own, nullptr);
        ASSERT_NE(hosted, nullptr);
        EXPECT_NE(own, hosted);
        ICONINFO info;
        ASSERT_TRUE(GetIconInfo(hosted, &info));
        BITMAP bitmap;
        GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, which == ICON_BIG ? kLargeIconSize : kSmallIconSize);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    // A rebuilt dialog gets copies again (the old ones went with the old dialog).
    session.Window().ReloadUi();
    session.Pump();
    EXPECT_NE(SendMessageW(session.Dialog(), WM_GETICON, ICON_BIG, 0), 0);
}

TEST(MainWindowTest, ToolBarTipsAreTheCommandsStrings) {
    ProgramSession session;
    HWND toolBar = session.ToolBar();
    // The tool bar asks its parent, the rebar, which passes the request to the bar dialog.
    auto tip = [&](UINT command) {
        NMTTDISPINFOW info;
        info.hdr.hwndFrom = toolBar;
        info.hdr.idFrom = command;
        info.hdr.code = TTN_GETDISPINFOW;
        info.lpszText = info.szText;
        SendMessageW(GetParent(toolBar), WM_NOTIFY, command, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(info.lpszText, info.szText);
        return std::make_pair(std::wstring(info.szText), (info.uFlags & TTF_DI_SETITEM) != 0);
    };
    EXPECT_EQ(tip(ID_CONVERT_ALL), std::make_pair(std::wstring(L"Convert all tracks"), true));
    EXPECT_EQ(tip(ID_ADD_FILES), std::make_pair(std::wstring(L"Add file(s) to convert"), true));
    EXPECT_EQ(tip(64000), std::make_pair(std::wstring(), false));  // no such string: not answered
}

TEST(MainWindowTest, ToolBarStatesFollowTheCommandStates) {
    ProgramSession session;
    session.Playlists()->ClearActivePlaylist();
    session.UpdateStates();
    HWND toolBar = session.ToolBar();
    EXPECT_FALSE(SendMessageW(toolBar, TB_ISBUTTONENABLED, ID_CONVERT_ALL, 0));
    EXPECT_FALSE(SendMessageW(toolBar, TB_ISBUTTONENABLED, ID_REMOVE_ALL, 0));
    EXPECT_TRUE(SendMessageW(toolBar, TB_ISBUTTONENABLED, ID_ADD_FILES, 0));

    session.AddTrack(L"/v/a.mkv");
    session.UpdateStates();
    EXPECT_TRUE(SendMessageW(toolBar, TB_ISBUTTONENABLED, ID_CONVERT_ALL, 0));
    EXPECT_TRUE(SendMessageW(toolBar, TB_ISBUTTONENABLED, ID_REMOVE_ALL, 0));
}

TEST(MainWindowTest, CommandsReachTheirHandlers) {
    ProgramSession session;
    HWND dialog = session.Dialog();

    session.AddTrack(L"/v/a.mkv");
    SendMessageW(dialog, WM_COMMAND, ID_REMOVE_ALL, 0);
    EXPECT_EQ(session.Playlists()->GetItemCount(), 0);

    // Converting an empty list opens nothing and says so.
    SendMessageW(dialog, WM_COMMAND, ID_CONVERT_ALL, 0);
    EXPECT_EQ(session.Status(), ConvertTracksCommand::kEmptyListStatus);

    // A tool-bar click (reported to the rebar, the tool bar's parent) arrives at the main dialog
    // as the bare command.
    session.AddTrack(L"/v/b.mkv");
    HWND toolBar = session.ToolBar();
    SendMessageW(GetParent(toolBar), WM_COMMAND, MAKEWPARAM(ID_REMOVE_ALL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(toolBar));
    session.Pump();
    EXPECT_EQ(session.Playlists()->GetItemCount(), 0);

    // Exit closes the program with 0.
    SendMessageW(dialog, WM_COMMAND, ID_APP_EXIT, 0);
    session.Pump();
    EXPECT_TRUE(session.quit);
    EXPECT_EQ(session.exitCode, 0);
    EXPECT_EQ(session.Window().GetHwnd(), nullptr);
}

TEST(MainWindowTest, SeekBarAndPreviewPanelsLieOnTheirPlaceholders) {
    ProgramSession session;
    HWND dialog = session.Dialog();
    MainLogic* logic = session.Window().GetMainLogic();
    SplitterVertAreaLogic& rightColumn = logic->MainArea().RightColumn();
    HWND seekBar = logic->GetSeekBar();
    HWND preview = rightColumn.GetPreview();
    ASSERT_TRUE(seekBar);
    ASSERT_TRUE(preview);
    EXPECT_EQ(SendMessageW(seekBar, WM_APP_GET_DIALOG_ID, 0, 0), 213);
    EXPECT_EQ(SendMessageW(preview, WM_APP_GET_DIALOG_ID, 0, 0), 216);
    const auto expectOn = [](HWND panel, HWND placeholder) {
        ASSERT_TRUE(placeholder);
        EXPECT_TRUE(IsWindowVisible(panel));
        EXPECT_FALSE(IsWindowVisible(placeholder));
        RECT p{}, r{};
        GetWindowRect(panel, &p);
        GetWindowRect(placeholder, &r);
        EXPECT_EQ(std::make_pair(p.left, p.top), std::make_pair(r.left, r.top));
        EXPECT_EQ(std::make_pair(p.right, p.bottom), std::make_pair(r.right, r.bottom));
    };
    expectOn(seekBar, GetDlgItem(dialog, 1005));
    expectOn(preview, GetDlgItem(rightColumn.m_window, SplitterAreaControls::kPaneLower));

    // Both follow their placeholders as the main window grows.
    RECT before{};
    GetWindowRect(seekBar, &before);
    SetWindowPos(dialog, nullptr, 0, 0, 1100, 800, SWP_NOMOVE | SWP_NOZORDER);
    session.Pump();
    expectOn(seekBar, GetDlgItem(dialog, 1005));
    expectOn(preview, GetDlgItem(rightColumn.m_window, SplitterAreaControls::kPaneLower));
    RECT after{};
    GetWindowRect(seekBar, &after);
    EXPECT_GT(after.right - after.left, before.right - before.left);
}

TEST(MainWindowTest, PlacementSurvivesARestart) {
    RECT placed{};
    {
        ProgramSession first;
        HWND dialog = first.Dialog();
        ASSERT_NE(dialog, nullptr);
        SetWindowPos(dialog, nullptr, 40, 30, 900, 620, SWP_NOZORDER);
        GetWindowRect(dialog, &placed);
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        first.Pump();
        EXPECT_TRUE(first.quit);
    }
    ProgramSession second;
    RECT restored{};
    GetWindowRect(second.Dialog(), &restored);
    EXPECT_EQ(restored.left, placed.left);
    EXPECT_EQ(restored.top, placed.top);
    EXPECT_EQ(restored.right, placed.right);
    EXPECT_EQ(restored.bottom, placed.bottom);
}

}  // namespace

namespace {

float StoredFloat(const wchar_t* key) {
    return GetComponent<IZoProgramSettings>()->ReadFloat(key, -1.0f);
}

TEST(MainWindowTest, SplitterAreasStartAtTheirRememberedPositions) {
    {
        ProgramSession first;
        SendMessageW(first.Dialog(), WM_CLOSE, 0, 0);  // stores the positions it had
        first.Pump();
        GetComponent<IZoProgramSettings>()->WriteFloat(L"General\\SplitterHorzPos", 0.8f);
        GetComponent<IZoProgramSettings>()->WriteFloat(L"General\\SplitterVertPos", 0.2f);
    }
    {
        ProgramSession second;
        EXPECT_FLOAT_EQ(second.Window().GetMainLogic()->MainArea().GetPosition(), 0.8f);
        EXPECT_FLOAT_EQ(second.Window().GetMainLogic()->MainArea().RightColumn().GetPosition(),
                        0.6f);
        SendMessageW(second.Dialog(), WM_CLOSE, 0, 0);
        second.Pump();
        EXPECT_FLOAT_EQ(StoredFloat(L"General\\SplitterHorzPos"), 0.8f);
        EXPECT_FLOAT_EQ(StoredFloat(L"General\\SplitterVertPos"),
                        0.6f);  // the clamped value is kept
    }
}

}  // namespace

namespace {

// Stands in for a main dialog that holds the close back while a conversion runs: the first close
// query sets the asker's exit-pending flag through the pointer it was given and refuses.
class ClosePostponer final : public CMessageMap {
public:
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT& result,
                              DWORD) override {
        if (msg != WM_APP_CLOSE_QUERY) return FALSE;
        ++queries;
        if (queries == 1) *reinterpret_cast<bool*>(wParam) = true;
        result = queries == 1 ? 1 : 0;
        return TRUE;
    }
    int queries = 0;
};

TEST(MainWindowTest, APostponedCloseHappensWhenTheRunEnds) {
    ProgramSession session;
    ClosePostponer postponer;
    CContainedWindow hook(&postponer, 0);
    ASSERT_TRUE(hook.SubclassWindow(session.Dialog()));
    HWND dispatch = session.Window().GetHwnd();

    SendMessageW(session.Dialog(), WM_CLOSE, 0, 0);
    session.Pump();
    EXPECT_EQ(postponer.queries, 1);
    EXPECT_FALSE(session.quit);
    EXPECT_TRUE(IsWindow(dispatch));
    // A second request while the exit is pending asks nobody.
    SendMessageW(dispatch, WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_EQ(postponer.queries, 1);

    // The run starts and ends: the pending exit is carried out.
    EXPECT_EQ(SendMessageW(dispatch, WM_APP_CLOSE_QUERY, 0, 1), 0);
    EXPECT_EQ(SendMessageW(dispatch, WM_APP_CLOSE_QUERY, 0, 0), 1);
    session.Pump();
    EXPECT_EQ(postponer.queries, 2);
    EXPECT_TRUE(session.quit);
    EXPECT_FALSE(IsWindow(dispatch));
}

}  // namespace

namespace {

TEST(MainWindowTest, MenuBarItemsFollowTheCommandStates) {
    ProgramSession session;
    auto update = GetComponent<IZoUiUpdate>();
    update->AddUpdateElement(ID_SHOW_LOG, 1);
    update->Enable(ID_SHOW_LOG, false, false);
    CCommandBarCtrl& menuBar = session.Window().GetMainLogic()->GetBar()->GetCommandBar();
    HMENU tools = GetSubMenu(GetMenu(session.Window().GetHwnd()), 0);
    ASSERT_NE(tools, nullptr);

    // Opening "Tools" brings the item's state up to date; nothing is chosen.
    uiscript::PushAnswer("popup", L"0");
    menuBar.OpenMenu(0);
    EXPECT_TRUE(GetMenuState(tools, ID_SHOW_LOG, MF_BYCOMMAND) & MF_GRAYED);

    update->Enable(ID_SHOW_LOG, true, false);
    uiscript::PushAnswer("popup", L"0");
    menuBar.OpenMenu(0);
    EXPECT_FALSE(GetMenuState(tools, ID_SHOW_LOG, MF_BYCOMMAND) & MF_GRAYED);
    update->RemoveUpdateElement(ID_SHOW_LOG);
    uiscript::Reset();
}

// Notes the commands the main dialog receives and lets them pass.
class CommandRecorder final : public CMessageMap {
public:
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT&,
                              DWORD) override {
        if (msg == WM_COMMAND) seen.push_back({wParam, lParam});
        return FALSE;
    }
    std::vector<std::pair<WPARAM, LPARAM>> seen;
};

TEST(MainWindowTest, AMenuBarChoiceReachesTheMainDialogAsTheBareCommand) {
    ProgramSession session;
    CommandRecorder recorder;
    CContainedWindow hook(&recorder, 0);
    ASSERT_TRUE(hook.SubclassWindow(session.Dialog()));
    uiscript::PushAnswer("popup", std::to_wstring(ID_SHOW_LOG));
    session.Window().GetMainLogic()->GetBar()->GetCommandBar().OpenMenu(0);
    session.Pump();
    uiscript::Reset();
    EXPECT_EQ(recorder.seen, (std::vector<std::pair<WPARAM, LPARAM>>{{ID_SHOW_LOG, 0}}));
    ASSERT_NE(session.Window().GetLogWindow(), nullptr);
    EXPECT_TRUE(IsWindowVisible(session.Window().GetLogWindow()->m_hWnd));
    hook.UnsubclassWindow();
}

TEST(MainWindowTest, TheHiddenWindowFollowsTheMainDialog) {
    ProgramSession session;
    SetWindowPos(session.Dialog(), nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT r{};
    GetWindowRect(session.Window().GetHwnd(), &r);
    EXPECT_EQ(r.left, 123);
    EXPECT_EQ(r.top, 77);
}

}  // namespace

namespace {

TEST(MainWindowTest, ALanguageReloadBuildsANewMainDialogUnderTheNewMenu) {
    ProgramSession session;
    HWND oldDialog = session.Dialog();
    MainLogic* oldLogic = session.Window().GetMainLogic();
    HWND dispatch = session.Window().GetHwnd();
    HMENU oldMenu = GetMenu(dispatch);
    ASSERT_TRUE(oldMenu);

    session.Window().ReloadUi();
    session.Pump();
    HWND dialog = session.Dialog();
    ASSERT_TRUE(dialog);
    EXPECT_NE(dialog, oldDialog);
    EXPECT_FALSE(IsWindow(oldDialog));
    EXPECT_NE(session.Window().GetMainLogic(), oldLogic);
    EXPECT_TRUE(IsWindowVisible(dialog));
    HMENU menu = GetMenu(dispatch);
    ASSERT_TRUE(menu);
    EXPECT_NE(menu, oldMenu);
    // The new dialog's menu bar shows the new menu.
    EXPECT_EQ(
        SendMessageW(session.Window().GetMainLogic()->GetBar()->GetMenuBar(), TB_BUTTONCOUNT, 0, 0),
        4);
    EXPECT_EQ(GetMenuItemCount(menu), 3);

    SendMessageW(dialog, WM_CLOSE, 0, 0);
    session.Pump();
    EXPECT_TRUE(session.quit);
    EXPECT_EQ(session.exitCode, 0);
}

TEST(MainWindowTest, ShowLogOpensTheLogWindowOnce) {
    ProgramSession session;
    EXPECT_EQ(session.Window().GetLogWindow(), nullptr);
    SendMessageW(session.Window().GetHwnd(), WM_COMMAND, ID_SHOW_LOG, 0);
    CLogDlg* log = session.Window().GetLogWindow();
    ASSERT_NE(log, nullptr);
    HWND first = log->m_hWnd;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(IsWindowVisible(first));
    wchar_t title[16] = {};
    GetWindowTextW(first, title, 16);
    EXPECT_STREQ(title, L"Log");

    SendMessageW(first, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindowVisible(first));
    SendMessageW(session.Window().GetHwnd(), WM_COMMAND, ID_SHOW_LOG, 0);
    EXPECT_EQ(log->m_hWnd, first);
    EXPECT_TRUE(IsWindowVisible(first));

    // Rebuilding the main window (a language chosen in its menu) makes the log window anew, still
    // visible and not activated: the main window the user works in stays the active one.
    SetActiveWindow(session.Dialog());
    session.Pump();
    ASSERT_EQ(GetActiveWindow(), session.Dialog());
    session.Window().ReloadUi();
    session.Pump();
    EXPECT_NE(log->m_hWnd, nullptr);
    EXPECT_NE(log->m_hWnd, first);
    EXPECT_TRUE(IsWindowVisible(log->m_hWnd));
    EXPECT_EQ(GetActiveWindow(), session.Dialog());
}

TEST(MainWindowTest, TheMainWindowStandsAloneAndTheLogWithoutAStoredPlaceOpensInTheMiddle) {
    test::FreshHome home;
    ProgramSession session;
    auto centre = [](HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    // The main dialog is the program's window on the desktop, not a dialog of the hidden window.
    EXPECT_TRUE(GetWindowLongPtrW(session.Dialog(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(qtview::WidgetOf(session.Dialog())->parentWidget(), nullptr);

    // The log window's owner is the hidden main window, which follows the main dialog's corner:
    // the log opens in the middle of the work area (within a pixel: halves of odd sizes round
    // down), not over that corner.
    MONITORINFO monitor;
    ASSERT_TRUE(
        GetMonitorInfoW(MonitorFromWindow(session.Dialog(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& area = monitor.rcWork;
    SetWindowPos(session.Dialog(), nullptr, area.left + 40, area.top + 30, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    SendMessageW(session.Window().GetHwnd(), WM_COMMAND, ID_SHOW_LOG, 0);
    ASSERT_NE(session.Window().GetLogWindow(), nullptr);
    const POINT at = centre(session.Window().GetLogWindow()->m_hWnd);
    EXPECT_NEAR(at.x, (area.left + area.right) / 2, 1);
    EXPECT_NEAR(at.y, (area.top + area.bottom) / 2, 1);
}

}  // namespace

namespace {

// The first window under root, at any depth, with this control id.
HWND FindControl(HWND root, int id) {
    for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == id) return child;
        if (HWND inner = FindControl(child, id)) return inner;
    }
    return nullptr;
}

TEST(MainWindowTest, TheSourceListShowsTheTracksAndCountsThem) {
    ProgramSession session;
    session.Playlists()->ClearActivePlaylist();
    HWND list = FindControl(session.Dialog(), CSourceDlg::kTrackList);
    ASSERT_NE(list, nullptr);
    const SourceLogic& panel = session.Window().GetMainLogic()->MainArea().SourceList();

    session.AddTrack(L"/v/a.mkv");
    session.AddTrack(L"/v/b.mkv");
    session.Pump();
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(panel.StatusText(), L"Total tracks: 2 (00:00)");

    // Select All from the panel selects every row and the status line counts them.
    SendMessageW(GetParent(list), WM_COMMAND, ID_SELECT_ALL, 0);
    session.Pump();
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    EXPECT_EQ(panel.StatusText(), L"Selected tracks: 2 (00:00)    Total tracks: 2 (00:00)");

    // A command of the panel reaches the main window.
    SendMessageW(GetParent(list), WM_COMMAND, ID_REMOVE_ALL, 0);
    session.Pump();
    EXPECT_EQ(session.Playlists()->GetItemCount(), 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

}  // namespace

namespace {

TEST(MainWindowTest, AddedClipsConvertThroughTheProgressDialogAsThePresetSays) {
    ProgramSession session;
    session.Playlists()->ClearActivePlaylist();
    test::TempDir out;
    auto destination = GetComponent<IZoEncodingDestination>();
    destination->SetFolderType(DestinationSpecificFolder);
    destination->SetFolder(out.Wide());
    destination->SetIfExist(DestinationOverwrite);
    // A source of another container than the output's, so that the two names differ.
    const PresetSettings preset = GetComponent<IZoRsPresets>()->GetCurrentPreset(nullptr);
    const bool mp4Out = preset.file.extension == "mp4";
    const std::string source = mp4Out ? "source.avi" : "source.mp4";
    std::filesystem::copy_file(test::Media::Get(mp4Out ? "avi_mpeg4_mp3" : "mp4_h264_aac"),
                               out.path() / source);
    const std::wstring clip = out.Wide(source);

    // Add Files, with the chooser answered.
    uiscript::PushAnswer("file", clip);
    SendMessageW(session.Window().GetHwnd(), WM_COMMAND, ID_ADD_FILES, 0);
    test::WaitUntil([&] { return session.Playlists()->GetItemCount() > 0; },
                    [&] {
                        session.Pump();
                        Sleep(5);
                    });
    ASSERT_EQ(session.Playlists()->GetItemCount(), 1);

    // Convert all: the progress dialog runs the queue and closes by itself.
    SendMessageW(session.Dialog(), WM_COMMAND, ID_CONVERT_ALL, 0);
    session.Pump();
    uiscript::Reset();

    std::vector<std::filesystem::path> made;
    for (const auto& entry : std::filesystem::directory_iterator(out.path()))
        if (entry.path().filename() != source) made.push_back(entry.path());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].extension().string(), "." + preset.file.extension);
    FfInfo info;
    ASSERT_TRUE(info.Open(WideFromPath(made[0])));
    EXPECT_EQ(info.file.format_name.find(preset.file.format_name.substr(0, 3)), 0u);
    if (!preset.video.codec_name.empty()) {
        ASSERT_TRUE(info.FirstVideoStream());
        EXPECT_EQ(info.FirstVideoStream()->codec_name, preset.video.codec_name);
    }
    // The preset names the audio encoder, the probe the decoder: only the stream is compared.
    EXPECT_EQ(info.FirstAudioStream() != nullptr, !preset.audio.codec_name.empty());
}

TEST(MainWindowTest, TheGlassLookIsOffWhateverIsStoredSoTheMainWindowHasItsGrip) {
    ProgramSession session;
    auto settings = ComponentAccessor<IZoProgramSettings>(GetProgramMgr()).Get();
    settings->WriteInt(kUseAeroSetting, 1);
    session.Window().RebuildUi();
    EXPECT_FALSE(UseAeroUi);
    EXPECT_EQ(settings->ReadInt(kUseAeroSetting, -1), 1);
    HWND grip = GetDlgItem(session.Dialog(), DialogResize::kGripperId);
    ASSERT_NE(grip, nullptr);
    EXPECT_TRUE(IsWindowVisible(grip));
}

TEST(MainWindowTest, KeepsItsFirstSizeAsItsSmallestWithAGripAndResizeCursorsOnItsBars) {
    ProgramSession session;
    // Without the glass look, which has no grip.
    ComponentAccessor<IZoProgramSettings>(GetProgramMgr()).Get()->WriteInt(kUseAeroSetting, 0);
    session.Window().RebuildUi();
    HWND dialog = session.Dialog();
    ASSERT_NE(dialog, nullptr);
    MINMAXINFO info{};
    SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_GT(info.ptMinTrackSize.x, 300);
    EXPECT_GT(info.ptMinTrackSize.y, 200);
    SetWindowPos(dialog, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    RECT rect{};
    GetWindowRect(dialog, &rect);
    EXPECT_EQ(rect.right - rect.left, info.ptMinTrackSize.x);
    EXPECT_EQ(rect.bottom - rect.top, info.ptMinTrackSize.y);

    HWND grip = GetDlgItem(dialog, DialogResize::kGripperId);
    ASSERT_NE(grip, nullptr);
    RECT gripRect{};
    GetWindowRect(grip, &gripRect);
    EXPECT_EQ(gripRect.right, rect.right);
    EXPECT_EQ(gripRect.bottom, rect.bottom);

    // Both splitter bars (id 2202 in dialogs 214 and 217) choose the cursor of their direction.
    std::vector<HWND> bars;
    EnumChildWindows(
        dialog,
        [](HWND w, LPARAM data) -> BOOL {
            if (GetDlgCtrlID(w) == 2202) reinterpret_cast<std::vector<HWND>*>(data)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&bars));
    ASSERT_EQ(bars.size(), 2u);
    std::vector<HCURSOR> cursors;
    for (HWND bar : bars) cursors.push_back(ChooseCursor(bar, WM_MOUSEMOVE).cursor);
    std::sort(cursors.begin(), cursors.end());
    std::vector<HCURSOR> expected{LoadCursorW(nullptr, IDC_SIZEWE),
                                  LoadCursorW(nullptr, IDC_SIZENS)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(cursors, expected);
}

}  // namespace
