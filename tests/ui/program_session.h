#pragma once
// One run of the program inside a test: the real registration, the real dispatch window and a
// message loop whose filters (the panels' keys) see each message that Pump runs.

#include "app/component_accessor.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_ui_update.h"
#include "app/zo_program_mgr.h"
#include "platform/current_app_module.h"
#include "platform/resource_module.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "playlist/playlist_item.h"
#include "program/registration/component_registration.h"
#include "resources/program_resources.h"
#include "ui/dispatch_window.h"

#include <memory>
#include <string>

namespace test {

class ProgramSession {
public:
    // languages: the folder of the language libraries to offer, none when empty.
    explicit ProgramSession(const std::wstring& languages = {}) {
        SetProgramResources(GetProgramResourceTable());
        module_.AddMessageLoop(&loop_);
        SetAppModule(&module_);
        registry_ = std::make_unique<ZoProgramMgr>();
        SetProgramMgr(registry_.get());
        RegisterComponents(nullptr);
        GetComponent<IZoUiUpdate>()->SetMessageLoop(&loop_);
        if (!languages.empty()) {
            registry_->GetInitParam("ZoMultiLanguage")->SetString("dll_dir", languages);
            GetComponent<IZoMultiLanguage>()->SetAppModule(&module_);
        }
        window_ = CreateDispatchWindow();
        Pump();
    }
    ~ProgramSession() {
        window_.reset();
        Pump();
        GetComponent<IZoUiUpdate>()->SetMessageLoop(nullptr);
        registry_.reset();
        SetProgramMgr(nullptr);
        SetAppModule(nullptr);
        module_.RemoveMessageLoop();
    }
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // Runs the posted messages through the loop's filters and then its idle handlers (the command
    // states of buttons and menus), as the program's loop does; notes a quit.
    void Pump() {
        while (PumpOne()) {
        }
        loop_.OnIdle(0);
    }
    // Runs one waiting message as Pump does; false when none was waiting.
    bool PumpOne() {
        MSG msg{};
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
        if (msg.message == WM_QUIT) {
            quit = true;
            exitCode = static_cast<int>(msg.wParam);
        } else if (!loop_.PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return true;
    }

    CDispatchWindow& Window() const { return *window_; }
    HWND Dialog() { return window_->GetMainDialog(); }
    std::shared_ptr<IZoPlaylistMgr> Playlists() { return GetComponent<IZoPlaylistMgr>(); }
    PlaylistItemId AddTrack(const std::wstring& path) {
        auto item = std::make_shared<PlaylistItem>();
        item->meta.Set(MetaType::ItemPath, path);
        return Playlists()->AddItem(item, Playlists()->GetActivePlaylistId());
    }

    bool quit = false;
    int exitCode = -1;

private:
    CAppModule module_;
    CMessageLoop loop_;
    std::unique_ptr<ZoProgramMgr> registry_;
    std::shared_ptr<CDispatchWindow> window_;
};

}  // namespace test
