/*
 * Gathers the output paths of a run's successful tracks and acts on them when the run ends. Create
 * connects the object to the encoding queue; each track's result may then add to paths_, and the
 * end of the run takes the list and, as the settings say, shows the log, opens the folder and
 * starts the player, in that order.
 */
#include "playlist/finish_action.h"

#include "app/i_zo_our_products.h"
#include "app/i_zo_program_settings.h"
#include "app/path_utils.h"
#include "app/start_program.h"
#include "platform/win_process.h"
#include "playlist/finish_settings.h"
#include "playlist/i_zo_encoding_mgr.h"

#include <utility>

std::shared_ptr<FinishAction> FinishAction::Create(std::function<void()> showLog,
                                                   IZoQueryInterface* registry,
                                                   OpenFolderFunction openFolder) {
    std::shared_ptr<FinishAction> action(
        new FinishAction(std::move(showLog), registry, std::move(openFolder)));
    // Connecting needs a shared_ptr that already owns the object, so it cannot be done in the
    // constructor.
    action->PostConstruct(action);
    return action;
}

FinishAction::FinishAction(std::function<void()> showLog, IZoQueryInterface* registry,
                           OpenFolderFunction openFolder)
    : showLog_(std::move(showLog)), registry_(registry), openFolder_(std::move(openFolder)) {}

void FinishAction::PostConstruct(const std::shared_ptr<FinishAction>& self) {
    auto queue = ComponentAccessor<IZoEncodingMgr>(registry_).Get();
    // The slots capture a bare this; track_foreign keeps the object alive during a call and drops
    // the connection once it is gone. Capturing self instead would let the connection keep the
    // object alive.
    queue->ConnectTrackFinished(
        IZoEncodingMgr::TrackFinishedSignal::slot_type([this](const ZoTrackFinishedParam* result) {
            OnTrackFinished(result);
        }).track_foreign(self));
    queue->ConnectFinished(IZoEncodingMgr::FinishedSignal::slot_type([this](const bool& canceled) {
                               OnEncodingFinished(canceled);
                           }).track_foreign(self));
}

void FinishAction::OnTrackFinished(const ZoTrackFinishedParam* result) {
    if (result && result->succeeded) paths_.push_back(result->outputPath);
}

void FinishAction::OnEncodingFinished(bool canceled) {
    std::vector<std::wstring> paths;
    // Emptied before the cancel check, so a cancelled run's outputs do not turn up in the next
    // run's list.
    paths.swap(paths_);
    if (canceled) return;
    auto settings = ComponentAccessor<IZoProgramSettings>(registry_).Get();
    if (settings->ReadInt(kFinishShowLog.key, kFinishShowLog.fallback) != 0 && showLog_) showLog_();
    // A run without new outputs can still show its log, but leaves nothing to open or play.
    if (paths.empty()) return;
    if (settings->ReadInt(kFinishOpenFolder.key, kFinishOpenFolder.fallback) != 0 && openFolder_) {
        // Only the outputs in the first output's folder can be selected in one window.
        std::wstring folder = GetPathDirectory(paths.front());
        std::set<std::wstring> files;
        // With outputs /a/1, /b/2 and /a/3, the folder of /a/1 is opened with /a/1 and /a/3
        // selected.
        for (const auto& path : paths) {
            if (GetPathDirectory(path) == folder) files.insert(path);
        }
        openFolder_(folder, files);
    }
    if (settings->ReadInt(kFinishPlayInPlayer.key, kFinishPlayInPlayer.fallback) != 0) {
        PlayInCompanionPlayer(paths);
    }
}

void FinishAction::PlayInCompanionPlayer(const std::vector<std::wstring>& paths) {
    std::wstring program;
    if (!ComponentAccessor<IZoOurProducts>(registry_).Get()->GetProductExePath("TSP", program))
        return;
    // An argument vector, never a shell: every path arrives as one argument, whatever it holds.
    std::wstring arguments = L"--play-files";
    // The leading space separates the arguments; quoting keeps a path with spaces in one piece.
    for (const auto& path : paths) arguments += L" " + QuoteCommandLineArg(path);
    StartProgram(program, arguments, GetPathDirectory(program));
}
