#pragma once
// The whole program inside a test, as the user meets it: the real registration, the real dispatch
// window with its main dialog, source list and progress dialog, the real encoding queue and engine.
// Commands go in as the menu and the tool bar send them; choosers and questions take the answers
// the test pushes (platform/ui_script.h). Main thread.

#include "app/component_accessor.h"
#include "app/zo_program_mgr.h"
#include "engine/i_zo_rs_presets.h"
#include "platform/current_app_module.h"
#include "platform/display/win_list_view.h"
#include "platform/resource_module.h"
#include "platform/ui_script.h"
#include "platform/wide_path.h"
#include "platform/win_sync.h"
#include "platform/win_window.h"
#include "playlist/i_zo_encoding_destination.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "program/registration/component_registration.h"
#include "resources/program_resources.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/ui/program_session.h"
#include "ui/c_log_dlg.h"
#include "ui/dispatch_window.h"
#include "ui/encoding/c_source_dlg.h"
#include "ui/encoding/source_logic.h"
#include "ui/main/main_logic.h"
#include "ui/main/splitter_horz_area_logic.h"
#include "ui/shared/command_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace test {

// A home of its own, set before the program starts, so nothing stored by an earlier session
// (preset, destination, playlists) carries over.
class FreshHome {
public:
    FreshHome()
        : home_("HOME", home.path().c_str()),
          config_("XDG_CONFIG_HOME", (home.path() / "config").c_str()),
          data_("XDG_DATA_HOME", (home.path() / "data").c_str()),
          cache_("XDG_CACHE_HOME", (home.path() / "cache").c_str()) {}

    TempDir home;

private:
    ScopedEnv home_;
    ScopedEnv config_;
    ScopedEnv data_;
    ScopedEnv cache_;
};

// A first start of the program in a fresh home.
class RoadSession : public FreshHome, public ProgramSession {
public:
    explicit RoadSession(const std::wstring& languages = {}) : ProgramSession(languages) {}
    ~RoadSession() { uiscript::Reset(); }
    RoadSession(const RoadSession&) = delete;
    RoadSession& operator=(const RoadSession&) = delete;

    HWND Dispatch() const { return Window().GetHwnd(); }
    HWND MainDialog() const { return Window().GetMainDialog(); }
    CLogDlg* LogWindow() const { return Window().GetLogWindow(); }
    std::shared_ptr<IZoPlaylistMgr> Playlists() const {
        return ComponentAccessor<IZoPlaylistMgr>(GetProgramMgr()).Get();
    }
    std::shared_ptr<IZoRsPresets> Presets() const {
        return ComponentAccessor<IZoRsPresets>(GetProgramMgr()).Get();
    }

    // The outputs go to this folder; an output that exists is replaced.
    void SendOutputsTo(const std::filesystem::path& folder) {
        auto destination = ComponentAccessor<IZoEncodingDestination>(GetProgramMgr()).Get();
        destination->SetFolderType(DestinationSpecificFolder);
        destination->SetFolder(WideFromPath(folder) + L"/");
        destination->SetIfExist(DestinationOverwrite);
    }

    // "Add Files" with these files chosen; waits until the list holds `expected` tracks.
    void AddFiles(const std::vector<std::filesystem::path>& files, int expected) {
        for (const auto& file : files) uiscript::PushAnswer("file", WideFromPath(file));
        SendMessageW(Dispatch(), WM_COMMAND, ID_ADD_FILES, 0);
        WaitForTracks(expected);
    }
    // "Add Directory" with this folder chosen; waits until the list holds `expected` tracks.
    void AddDirectory(const std::filesystem::path& folder, int expected) {
        uiscript::PushAnswer("folder", WideFromPath(folder));
        SendMessageW(Dispatch(), WM_COMMAND, ID_ADD_DIRECTORY, 0);
        WaitForTracks(expected);
    }
    void WaitForTracks(int expected) {
        test::WaitUntil([&] { return Playlists()->GetItemCount() >= expected; },
                        [this] {
                            Pump();
                            Sleep(5);
                        });
        Pump();
        ASSERT_EQ(Playlists()->GetItemCount(), expected);
    }

    // "Convert all tracks" from the tool bar; returns once the progress dialog has closed.
    void ConvertAll() {
        SendMessageW(MainDialog(), WM_COMMAND, ID_CONVERT_ALL, 0);
        Pump();
    }

    // The first window under root, at any depth, with this control id.
    static HWND FindControl(HWND root, int id) {
        for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (GetDlgCtrlID(child) == id) return child;
            if (HWND inner = FindControl(child, id)) return inner;
        }
        return nullptr;
    }
    static std::wstring Text(HWND window) {
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
        text.resize(static_cast<size_t>(
            GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
        return text;
    }

    HWND TrackList() const { return FindControl(MainDialog(), CSourceDlg::kTrackList); }
    // What the source list's status line draws (the line keeps no window text of its own).
    std::wstring SourceStatusLine() const {
        return Window().GetMainLogic()->MainArea().SourceList().StatusText();
    }
    // The texts of one row of the track list, column by column.
    std::vector<std::wstring> Row(int row, int columns = 5) const {
        std::vector<std::wstring> texts;
        for (int column = 0; column < columns; ++column)
            texts.push_back(Cell(TrackList(), row, column));
        return texts;
    }
    // The text of one cell of a list view.
    static std::wstring Cell(HWND list, int row, int column) {
        wchar_t text[512] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 512;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        return text;
    }
    HWND SettingsList() const { return FindControl(MainDialog(), CSourceDlg::kSettingsList); }
    // A click on a row of the settings list (which activates rows with one click), as the list
    // reports it to the source list.
    void ClickSettingsRow(int row) {
        HWND list = SettingsList();
        NMITEMACTIVATE activate;
        activate.hdr.hwndFrom = list;
        activate.hdr.idFrom = CSourceDlg::kSettingsList;
        activate.hdr.code = LVN_ITEMACTIVATE;
        activate.iItem = row;
        SendMessageW(GetParent(list), WM_NOTIFY, CSourceDlg::kSettingsList,
                     reinterpret_cast<LPARAM>(&activate));
        Pump();
    }
    // The settings panel's combo with that id, and the user's two ways of changing one: picking
    // the item that shows a text, and typing a text into it.
    HWND PanelCombo(int id) const { return FindControl(MainDialog(), id); }
    bool PickInPanel(int id, const std::wstring& text) {
        HWND combo = PanelCombo(id);
        const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t item[128] = {};
            if (SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= 128) continue;
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(item));
            if (text != item) continue;
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(combo));
            Pump();
            return true;
        }
        return false;
    }
    void TypeInPanel(int id, const std::wstring& text) {
        HWND combo = PanelCombo(id);
        SetWindowTextW(combo, text.c_str());
        SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE),
                     reinterpret_cast<LPARAM>(combo));
        Pump();
    }

    // The log window's text; empty while it was never shown.
    std::wstring LogText() const {
        CLogDlg* log = LogWindow();
        return log && log->m_hWnd ? Text(GetDlgItem(log->m_hWnd, CLogDlg::kText)) : std::wstring();
    }

    // Makes the catalogue preset of that name current; false when there is none.
    bool UsePreset(const std::string& name) {
        auto presets = Presets();
        for (int i = 0; i < presets->GetPresetCount(); ++i) {
            PresetSettings preset;
            if (presets->GetPreset(i, preset) && preset.name == name) {
                presets->SetCurrentPreset(preset);
                return true;
            }
        }
        return false;
    }
};

// The files in a folder, names only, sorted.
inline std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace test
