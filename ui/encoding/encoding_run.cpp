/*
 * Runs one batch of tracks through the encoding queue, with an event handle as both the cancel
 * signal and the mark of a running batch. Start creates the event, blocks in the queue's call and
 * closes the event afterwards; Cancel and Stop are reached in between, through messages handled
 * during that call. The main window is told 1 before the run and 0 after it.
 */
#include "ui/encoding/encoding_run.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_ui_mgr.h"
#include "platform/message_box_codes.h"
#include "platform/win_sync.h"
#include "platform/win_user.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "ui/shared/command_ids.h"

namespace {

constexpr UINT kCancelQuestionTextId = 402;

}  // namespace

EncodingRun::EncodingRun(IZoQueryInterface* registry, std::vector<unsigned long> trackIds)
    : registry_(registry), trackIds_(std::move(trackIds)) {}

EncodingRun::~EncodingRun() {
    if (cancelEvent_) CloseHandle(cancelEvent_);
}

EncodingRun::Result EncodingRun::Start(HWND owner) {
    // Messages are still handled while a run blocks, so Start can be entered again; the open event
    // turns the second call away.
    if (cancelEvent_) return Result::NotStarted;
    auto mgr = ComponentAccessor<IZoPlaylistMgr>(registry_).Get();
    ZoEncodingTrackList tracks;
    for (unsigned long id : trackIds_) {
        if (PlaylistItemPtr item = mgr->GetItemById(id)) tracks.emplace_back(id, item);
    }
    if (tracks.empty()) return Result::NotStarted;
    trackCount_ = static_cast<int>(tracks.size());
    // A manual-reset event stays set once signalled, so a wait inside the queue cannot use it up
    // before the check below.
    cancelEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!cancelEvent_) return Result::NotStarted;
    TellMainWindow(1);
    ComponentAccessor<IZoEncodingMgr>(registry_).Get()->EncodeTracks(tracks, cancelEvent_, owner);
    // A timeout of 0 only tests the event. The handle is closed afterwards, once the queue's call
    // has returned.
    bool cancelled = WaitForSingleObject(cancelEvent_, 0) == WAIT_OBJECT_0;
    CloseHandle(cancelEvent_);
    cancelEvent_ = nullptr;
    TellMainWindow(0);
    return cancelled ? Result::Cancelled : Result::Finished;
}

void EncodingRun::Cancel(HWND owner) {
    if (!cancelEvent_) return;
    std::wstring question;
    ComponentAccessor<IZoMultiLanguage>(registry_).Get()->FormatString(
        question, kCancelQuestionTextId,
        L"Encoding is in progress. Are you sure you want to cancel it?");
    int answer = ComponentAccessor<IZoUiMgr>(registry_).Get()->MessageBox(
        question.c_str(), MB_YESNO | MB_ICONEXCLAMATION, owner, nullptr);
    // The run may have ended while the question was up.
    if (answer == IDYES) Stop();
}

void EncodingRun::Stop() {
    if (cancelEvent_) SetEvent(cancelEvent_);
}

void EncodingRun::TellMainWindow(LPARAM running) {
    HWND main = ComponentAccessor<IZoBaseProgramStuff>(registry_).Get()->GetMainWindow();
    if (main) SendMessageW(main, WM_APP_CLOSE_QUERY, 0, running);
}
