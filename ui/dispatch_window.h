#pragma once
// The hidden main window of the program: made once by the run routine, it registers the command
// states for its lifetime, runs the deferred start (command line, command-state rules, the main
// dialog), hosts the visible main dialog (whose messages it sees first), routes every command and
// ends the message loop with 0 when it closes. Main thread.

#include "app/zo_ui_update_map.h"
#include "platform/contained_window.h"
#include "platform/msg_map.h"
#include "ui/dialog_factories.h"
#include "ui/dispatch_command_target.h"
#include "ui/dispatch_language.h"
#include "ui/playlist_commands.h"
#include "ui/shared/dispatch_tools.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>

class CLogDlg;
class CommandStateBindings;
class EncodingLogLines;
class FinishAction;
class MainLogic;

class CDispatchWindow : public ZoUiUpdateMap<CDispatchWindow>,
                        public DispatchCommandTarget,
                        public CMessageMap {
public:
    // The class name that later instances look for.
    static constexpr const wchar_t* kClassName = L"Reelsmith Dispatch";
    static constexpr int kMenuId = 101;
    static constexpr int kIconId = 101;

    CDispatchWindow();
    ~CDispatchWindow() override;
    CDispatchWindow(const CDispatchWindow&) = delete;
    CDispatchWindow& operator=(const CDispatchWindow&) = delete;

    // False when the window could not be made.
    bool Create();
    HWND GetHwnd() const { return hwnd_; }
    HWND GetMainDialog() const { return dialog_; }
    MainLogic* GetMainLogic() const { return mainLogic_.get(); }
    // The log window once it was shown; null before.
    CLogDlg* GetLogWindow() const { return log_.get(); }

    static const UiUpdateRange* GetUiUpdateMap();

    // Asks the hosted dialog, then stops playback, destroys the window and ends the loop.
    void RequestClose();
    // Builds a new main logic and dialog in place of the current ones.
    void RebuildUi();
    // After the language changed: the menu from the new resources, then a new main dialog.
    void ReloadUi();

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;

    // Commands.
    void ShowAbout() override;
    void OpenOnlineHelp() override;
    void CheckForUpdates() override;
    void ShowLog() override;
    void ShowOptions() override;
    void AddFiles() override;
    void AddDirectory() override;
    void RunProductCommand(UINT id) override;
    void SelectLanguageCommand(UINT id) override;
    PlaylistCommands& Playlist() override { return playlist_; }

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    BOOL OnOwnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    BOOL OnDialogMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void OnStart();
    void HostDialog();
    void ReleaseHostedDialog();

    HWND hwnd_ = nullptr;
    HWND dialog_ = nullptr;
    HMENU menu_ = nullptr;
    HICON bigIcon_ = nullptr;  // icon 101 at the system's sizes; owned
    HICON smallIcon_ = nullptr;
    CContainedWindow hosted_{this, 1};
    DialogFactories dialogs_;  // outlives the main logic, which makes its panels with it
    std::shared_ptr<MainLogic> mainLogic_;
    std::unique_ptr<CommandStateBindings> bindings_;
    std::shared_ptr<FinishAction> finishAction_;
    // The lines outlive every log window made over them.
    std::unique_ptr<EncodingLogLines> logLines_;
    std::unique_ptr<CLogDlg> log_;
    PlaylistCommands playlist_;
    CDispatchTools tools_;
    CDispatchLanguage language_;
    std::wstring placementName_;
    bool exitPending_ = false;
    boost::signals2::scoped_connection languageReloaded_;
};

// The dispatch window with its window made, or empty when it could not be made.
std::shared_ptr<CDispatchWindow> CreateDispatchWindow();
