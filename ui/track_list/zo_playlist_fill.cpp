/*
 * Turns requests to open or add media into items of the active playlist, with one job running at a
 * time. busy_ is the gate: StartDialog raises it and hands the job to a PlaylistFillDlg, and
 * DialogGone lowers it and starts what waited in queued_. OpenPath and AddPath raise it too, but
 * resolve their path within the call, without a dialog. While the gate is up, dropped paths and
 * probe jobs are queued, whereas those two and the dialog requests are refused. Workers stay in
 * works_, so that the destructor can stop them and wait.
 */
#include "ui/track_list/zo_playlist_fill.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_player_frame.h"
#include "app/temp_folder.h"
#include "app/zo_temp_path.h"
#include "platform/display/win_shell_ui.h"
#include "platform/program_log.h"
#include "platform/win_user.h"
#include "playlist/active_playlist_add.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "playlist/media_file_types.h"
#include "playlist/path_resolver.h"
#include "playlist/playlist_fill_work.h"
#include "playlist/temp_path_list.h"
#include "ui/track_list/video3d_type_logic.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr char kUseKey[] = "ZoPlaylistFill";

// The system's folder, file and save choosers and the 3D layout dialog.
PlaylistFillPickers SystemPickers(IZoQueryInterface* registry) {
    PlaylistFillPickers pickers;
    // The caller's folder is passed to the chooser and overwritten only by a real choice, so a
    // cancel leaves it as it was.
    pickers.pickFolder = [](HWND owner, const std::wstring& title, std::wstring& folder) {
        std::wstring chosen = ChooseFolder(owner, title, folder);
        if (chosen.empty()) return false;
        folder = chosen;
        return true;
    };
    pickers.pickFiles = [](HWND owner, const std::wstring& filter, int index,
                           std::vector<std::wstring>& files) {
        // Unlike the folder, the list is replaced on a cancel as well, by an empty one.
        files = ChooseOpenFiles(owner, L"", L"", ChooserFilterPairs(filter, index), true);
        return !files.empty();
    };
    pickers.pickSavePath = [](HWND owner, const std::wstring& filter,
                              const std::wstring& defaultExtension, std::wstring& path) {
        std::wstring chosen = ChooseSaveFile(owner, L"", path, ChooserFilterPairs(filter),
                                             defaultExtension);
        if (chosen.empty()) return false;
        path = chosen;
        return true;
    };
    // The closure keeps the bare registry pointer, so the registry has to outlive the pickers and
    // their copies.
    pickers.pick3dLayout = [registry](HWND owner, int& layout) {
        return RunVideo3dTypeDialog(registry, owner, layout);
    };
    return pickers;
}

}  // namespace

ZoPlaylistFill::ZoPlaylistFill(IZoQueryInterface* registry)
    : registry_(registry), pickers_(SystemPickers(registry)) {
    // The media filter is built from the language texts on its first use; made here, on the main
    // thread, the workers only read it.
    IsSupportedMediaFile(registry_, L"warm.avi");
    mainDialogChanged_ = ComponentAccessor<IZoBaseProgramStuff>(registry_, kUseKey)
                             .Get()
                             ->ConnectMainDialogChanged([this] { OnMainDialogChanged(); },
                                                        boost::signals2::at_back);
}

ZoPlaylistFill::~ZoPlaylistFill() {
    // Raised first: should ending the dialog lead to DialogGone, no queued job may start on a
    // component that is going. The signal and the queue follow, so that neither reopens a window
    // nor starts a job during End.
    closing_ = true;
    mainDialogChanged_.disconnect();
    queued_.clear();
    if (dialog_) dialog_->End();
    // The workers are asked to stop and waited for, all together at most kShutdownWait: one
    // caught in a call that does not return is left behind rather than holding the program.
    const auto deadline = std::chrono::steady_clock::now() + kShutdownWait;
    for (const std::shared_ptr<PlaylistFillWork>& work : works_) {
        work->RequestStop();
        // The time is shared, not given to each: if the first worker takes 3 of the 5 seconds, the
        // second gets at most 2. Past the deadline the difference is negative and is raised to 0,
        // so the remaining workers are still told to stop but not waited for.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!work->WaitEnded(std::max(left, std::chrono::milliseconds(0))))
            WriteProgramLog(log_component::kAdding, L"a job still runs as the program ends");
    }
}

bool ZoPlaylistFill::HasRunningWork() const {
    return std::any_of(
        works_.begin(), works_.end(),
        [](const std::shared_ptr<PlaylistFillWork>& work) { return !work->HasEnded(); });
}

// Ended workers are dropped before the new one joins, which keeps the list from growing with each
// job. The shared pointer keeps a worker's object alive for the destructor's wait, even when its
// dialog is gone.
void ZoPlaylistFill::KeepWork(std::shared_ptr<PlaylistFillWork> work) {
    works_.erase(std::remove_if(works_.begin(), works_.end(),
                                [](const std::shared_ptr<PlaylistFillWork>& kept) {
                                    return kept->HasEnded();
                                }),
                 works_.end());
    works_.push_back(std::move(work));
}

boost::signals2::connection ZoPlaylistFill::ConnectBulkAdd(const BulkAddSignal::slot_type& slot,
                                                           Position position) {
    return bulkAdd_.connect(slot, position);
}

bool ZoPlaylistFill::RefuseWhileBusy() {
    if (!busy_) return false;
    // busy_ can be up without a dialog, as during OpenPath; there is no window to flash then.
    if (dialog_) dialog_->FlashForeground();
    return true;
}

bool ZoPlaylistFill::QueueWhileBusy(std::function<void()> start) {
    if (!busy_) return false;
    // What the user chose while a job runs is added after it rather than lost.
    queued_.push_back(std::move(start));
    if (dialog_) dialog_->FlashForeground();
    return true;
}

void ZoPlaylistFill::AddFiles(const std::vector<PlaylistItemPtr>& items, bool replaceAndPlay) {
    // The add object is made, run and destroyed within this statement, so nothing of it is left to
    // continue later.
    StartAdd(items, replaceAndPlay)->Continue();
}

std::unique_ptr<ActivePlaylistAdd> ZoPlaylistFill::StartAdd(std::vector<PlaylistItemPtr> items,
                                                            bool replaceAndPlay) {
    // The callback captures this: the component must outlive the add, which reports through
    // bulkAdd_ to listeners such as ZoPlaylistView.
    return std::make_unique<ActivePlaylistAdd>(registry_, kUseKey, std::move(items), replaceAndPlay,
                                               [this](bool on) { bulkAdd_(on); });
}

// The playlist is cleared before the path is resolved, so it ends up empty when the path yields no
// items, and the result is then false. A refused call returns false too, but leaves the playlist
// alone.
bool ZoPlaylistFill::OpenPath(const std::wstring& path, std::int32_t kind) {
    if (RefuseWhileBusy()) return false;
    busy_ = true;
    ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get()->ClearActivePlaylist();
    std::vector<PlaylistItemPtr> items;
    ResolvePathToItems(items, registry_, path, kind, true, nullptr);
    AddFiles(items, true);
    busy_ = false;
    return !items.empty();
}

bool ZoPlaylistFill::AddPath(const std::wstring& path) {
    if (RefuseWhileBusy()) return false;
    busy_ = true;
    std::vector<PlaylistItemPtr> items;
    ResolvePathToItems(items, registry_, path, kPlaylistItemDvd, true, nullptr);
    AddFiles(items, false);
    busy_ = false;
    return !items.empty();
}

void ZoPlaylistFill::OpenPathList(const std::vector<std::wstring>& paths, bool replaceAndPlay) {
    if (paths.empty()) return;
    const std::wstring folder = tempFolder_.empty() ? GetTempFolderPath() : tempFolder_;
    // Written even while a job runs, because a queued start needs the list later. The closure
    // shares ownership of it, so the ZoTempPath lives until that start has run or the queue is
    // cleared.
    std::shared_ptr<ZoTempPath> list = WriteTempPathList(paths, folder, L"zoautoplay", L"m3u8");
    if (!list) return;
    if (QueueWhileBusy([this, replaceAndPlay, list] { OpenPlaylistFile(replaceAndPlay, list); }))
        return;
    OpenPlaylistFile(replaceAndPlay, list);
}

void ZoPlaylistFill::AddFolderDialog(bool dvd, bool replaceAndPlay) {
    if (RefuseWhileBusy()) return;
    StartDialog(PlaylistFillJob::FolderJob, dvd ? kPlaylistItemDvd : kPlaylistItemFile,
                replaceAndPlay, false, {});
}

void ZoPlaylistFill::AddFilesDialog(std::int32_t kind, bool replaceAndPlay, bool ask3dLayout) {
    if (RefuseWhileBusy()) return;
    StartDialog(PlaylistFillJob::FilesJob, kind, replaceAndPlay, ask3dLayout, {});
}

void ZoPlaylistFill::OpenPlaylistFile(bool replaceAndPlay,
                                      const std::shared_ptr<ZoTempPath>& listFile) {
    if (RefuseWhileBusy()) return;
    // Picked list files are appended; only a given one may replace the playlist.
    StartDialog(PlaylistFillJob::PlaylistFileJob, kPlaylistItemFile,
                listFile ? replaceAndPlay : false, false, listFile);
}

void ZoPlaylistFill::AddProbedFiles(ProbeJob probe) {
    // An empty probe is dropped before the queue is considered. A queued one calls this method
    // again when its turn comes; busy_ is down by then, so it passes on to StartDialog.
    if (!probe || QueueWhileBusy([this, probe] { AddProbedFiles(probe); })) return;
    StartDialog(PlaylistFillJob::ProbeJob, kPlaylistItemFile, false, false, {}, std::move(probe));
}

void ZoPlaylistFill::SavePlaylistDialog() {
    if (RefuseWhileBusy()) return;
    StartDialog(PlaylistFillJob::SavePlaylistJob, kPlaylistItemFile, false, false, {});
}

void ZoPlaylistFill::StartDialog(PlaylistFillJob job, std::int32_t kind, bool replaceAndPlay,
                                 bool ask3dLayout, std::shared_ptr<ZoTempPath> listFile,
                                 ProbeJob probe) {
    // Raised before the dialog is made, so that a request arriving during Start already finds the
    // gate closed. A null dialog lowers it again, as no DialogGone would follow.
    busy_ = true;
    dialog_ = PlaylistFillDlg::Start(this, registry_, job, kind, replaceAndPlay, ask3dLayout,
                                     std::move(listFile), DialogParent(), std::move(probe));
    if (!dialog_) busy_ = false;
}

HWND ZoPlaylistFill::DialogParent() const {
    if (HWND video = ComponentAccessor<IZoPlayerFrame>(registry_, kUseKey).Get()->GetWindow())
        return video;
    return ComponentAccessor<IZoBaseProgramStuff>(registry_, kUseKey).Get()->GetMainDialog();
}

void ZoPlaylistFill::OnMainDialogChanged() {
    if (!dialog_ || dialog_->GetHwnd()) return;
    // None while the old main window goes: the new one is told as it comes.
    if (HWND parent = DialogParent()) dialog_->Reopen(parent);
}

void ZoPlaylistFill::DialogGone(std::uintptr_t dialog) {
    // Only the current dialog may lower the gate: word from another one is ignored, or it would
    // let a second job start beside the running one.
    if (dialog != reinterpret_cast<std::uintptr_t>(dialog_)) return;
    dialog_ = nullptr;
    busy_ = false;
    if (!closing_) StartQueuedJob();
}

void ZoPlaylistFill::StartQueuedJob() {
    // A start that opens no dialog leaves busy_ down, and the loop goes on to the next; the first
    // that raises it ends the loop, and its DialogGone resumes here.
    while (!busy_ && !queued_.empty()) {
        // Taken out of the queue before it runs, since the start may itself queue a job or come
        // back to this method.
        const std::function<void()> start = std::move(queued_.front());
        queued_.pop_front();
        start();
    }
}
