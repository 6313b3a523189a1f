#pragma once

#include "playlist/i_zo_playlist_fill.h"
#include "ui/track_list/playlist_fill_dlg.h"
#include "ui/track_list/playlist_fill_pickers.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ActivePlaylistAdd;
class IZoQueryInterface;
class PlaylistFillWork;

// The adding component. Jobs that resolve paths run one at a time in a PlaylistFillDlg; drops and
// probe jobs that arrive while one runs wait in a queue and start, in order, when it ends. A job
// outlives the main window it was started over: its dialog is made again over the next one. Main
// thread only.
class ZoPlaylistFill final : public IZoPlaylistFill {
public:
    static constexpr std::chrono::milliseconds kShutdownWait{5000};
    // How long the adding dialog adds what its worker handed over before the message loop runs.
    static constexpr std::chrono::milliseconds kHandOverStep{25};

    explicit ZoPlaylistFill(IZoQueryInterface* registry);
    // Ends a running job and drops the queued ones. Workers are stopped and waited for, all
    // together at most kShutdownWait.
    ~ZoPlaylistFill() override;

    boost::signals2::connection ConnectBulkAdd(const BulkAddSignal::slot_type& slot,
                                               Position position) override;
    bool OpenPath(const std::wstring& path, std::int32_t kind) override;
    void AddFolderDialog(bool dvd, bool replaceAndPlay) override;
    void AddFilesDialog(std::int32_t kind, bool replaceAndPlay, bool ask3dLayout) override;
    void OpenPlaylistFile(bool replaceAndPlay,
                          const std::shared_ptr<ZoTempPath>& listFile) override;
    void SavePlaylistDialog() override;
    void AddFiles(const std::vector<PlaylistItemPtr>& items, bool replaceAndPlay) override;
    void OpenPathList(const std::vector<std::wstring>& paths, bool replaceAndPlay) override;
    bool AddPath(const std::wstring& path) override;
    void AddProbedFiles(ProbeJob probe) override;
    void Reserved(std::intptr_t, std::intptr_t) override {}

    // The pickers the jobs ask the user through: the system's folder and file choosers by default;
    // the save chooser and the 3D layout dialog answer as cancelled until they are set.
    void SetPickers(PlaylistFillPickers pickers) { pickers_ = std::move(pickers); }
    const PlaylistFillPickers& GetPickers() const { return pickers_; }
    // Where OpenPathList writes its temporary lists; the system's temporary folder by default.
    void SetTempFolder(const std::wstring& folder) { tempFolder_ = folder; }
    // The length of the adding dialog's steps; 0 makes each step one item.
    void SetHandOverStep(std::chrono::milliseconds step) { handOverStep_ = step; }
    std::chrono::milliseconds GetHandOverStep() const { return handOverStep_; }
    bool IsBusy() const { return busy_; }
    // The running job's dialog, null when none.
    PlaylistFillDlg* GetDialog() const { return dialog_; }

    // For the dialog: an add of the items that AddFiles would add, to run in steps.
    std::unique_ptr<ActivePlaylistAdd> StartAdd(std::vector<PlaylistItemPtr> items,
                                                bool replaceAndPlay);
    // For the dialog: its job has ended.
    void ClearBusy() { busy_ = false; }
    // For the dialog: a worker it started, waited for (bounded) when this component goes.
    void KeepWork(std::shared_ptr<PlaylistFillWork> work);
    // Whether a worker still runs, a job's or one that its closed window left to end by itself.
    bool HasRunningWork() const;
    // For the dialog: its window is gone and the object deleted; the pointer only identifies it.
    // The dialog is already deleted: it is named by its former address.
    void DialogGone(std::uintptr_t dialog);

private:
    // Busy rule of the job requests: true when a job runs, after drawing the user to it.
    bool RefuseWhileBusy();
    // Queue rule of the requests that carry what the user already chose (drops, probe jobs): true
    // when a job runs and start was queued behind it, after drawing the user to that job.
    bool QueueWhileBusy(std::function<void()> start);
    void StartDialog(PlaylistFillJob job, std::int32_t kind, bool replaceAndPlay, bool ask3dLayout,
                     std::shared_ptr<ZoTempPath> listFile, ProbeJob probe = {});
    void StartQueuedJob();
    // The owner of the adding dialog: the video window, else (a main window just made, whose video
    // window comes once it shows) the main dialog; null when neither is there.
    HWND DialogParent() const;
    // A running job whose window went with the main window gets a new one over the new main window.
    void OnMainDialogChanged();

    IZoQueryInterface* registry_;
    BulkAddSignal bulkAdd_;
    bool busy_ = false;
    bool closing_ = false;
    PlaylistFillDlg* dialog_ = nullptr;
    PlaylistFillPickers pickers_;
    std::wstring tempFolder_;
    std::chrono::milliseconds handOverStep_ = kHandOverStep;
    std::deque<std::function<void()>> queued_;              // each starts one waiting job
    std::vector<std::shared_ptr<PlaylistFillWork>> works_;  // pruned of ended ones as jobs start
    boost::signals2::scoped_connection mainDialogChanged_;
};
