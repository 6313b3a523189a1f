#include "ui/track_list/playlist_fill_dlg.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "app/component_accessor.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_program_settings.h"
#include "app/i_zo_program_window.h"
#include "app/window_operations.h"
#include "app/zo_temp_path.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_shell_ui.h"
#include "platform/display/win_window_display.h"
#include "platform/program_log.h"
#include "platform/win_process.h"
#include "platform/win_user.h"
#include "playlist/active_playlist_add.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "playlist/media_file_types.h"
#include "playlist/path_resolver.h"
#include "playlist/playlist_fill_work.h"
#include "playlist/playlist_list_file.h"
#include "ui/track_list/zo_playlist_fill.h"

namespace {

constexpr char kUseKey[] = "ZoPlaylistFill";
constexpr int kDialogId = 11201;
constexpr int kProgressBarId = 11211;
constexpr int kProgressTextId = 11212;
constexpr UINT kStartDelayMs = 100;
constexpr UINT kShowDelayMs = 1000;
constexpr UINT kProgressPeriodMs = 500;
constexpr UINT kHandOverPauseMs = 1;

// While a job asks the user for its paths: a request meanwhile brings the chooser forward.
class PickerScope {
public:
    explicit PickerScope(bool& open) : open_(open) { open_ = true; }
    ~PickerScope() { open_ = false; }
    PickerScope(const PickerScope&) = delete;
    PickerScope& operator=(const PickerScope&) = delete;

private:
    bool& open_;
};

}  // namespace

// Where the worker tells that it has ended: the job's window of the moment. A window made after
// that, the one it told having gone unread with its owner, is told as it comes. Any thread.
class PlaylistFillDlg::EndNotice {
public:
    void Tell() {
        std::lock_guard lock(mutex_);
        ended_ = true;
        if (window_) PostMessageW(window_, WM_COMMAND, kResultsReady, 0);
    }
    void SetWindow(HWND window) {
        std::lock_guard lock(mutex_);
        window_ = window;
        if (window_ && ended_) PostMessageW(window_, WM_COMMAND, kResultsReady, 0);
    }

private:
    std::mutex mutex_;
    HWND window_ = nullptr;
    bool ended_ = false;
};

PlaylistFillDlg::PlaylistFillDlg(ZoPlaylistFill* owner, IZoQueryInterface* registry,
                                 PlaylistFillJob job, std::int32_t kind, bool replaceAndPlay,
                                 bool ask3dLayout, std::shared_ptr<ZoTempPath> listFile)
    : owner_(owner), registry_(registry), job_(job), kind_(kind), replaceAndPlay_(replaceAndPlay),
      ask3dLayout_(ask3dLayout), listFile_(std::move(listFile)),
      endNotice_(std::make_shared<EndNotice>()) {}

PlaylistFillDlg::~PlaylistFillDlg() {
    if (work_) work_->RequestStop();
    if (add_) add_->Stop();
}

PlaylistFillDlg* PlaylistFillDlg::Start(ZoPlaylistFill* owner, IZoQueryInterface* registry,
                                        PlaylistFillJob job, std::int32_t kind, bool replaceAndPlay,
                                        bool ask3dLayout, std::shared_ptr<ZoTempPath> listFile,
                                        HWND parent, IZoPlaylistFill::ProbeJob probe) {
    auto* dialog = new PlaylistFillDlg(owner, registry, job, kind, replaceAndPlay, ask3dLayout,
                                       std::move(listFile));
    dialog->probe_ = std::move(probe);
    if (!dialog->CreateWindowOver(parent)) {
        delete dialog;
        return nullptr;
    }
    dialog->selfOwned_ = true;
    return dialog;
}

HWND PlaylistFillDlg::CreateWindowOver(HWND parent) {
    HINSTANCE module =
        ComponentAccessor<IZoMultiLanguage>(registry_, kUseKey).Get()->GetResourceModule();
    return CreateDialogParamW(module, MAKEINTRESOURCEW(kDialogId), parent,
                              &PlaylistFillDlg::DialogProc, reinterpret_cast<LPARAM>(this));
}

bool PlaylistFillDlg::Reopen(HWND parent) {
    if (hwnd_) return true;
    keepJob_ = false;
    if (CreateWindowOver(parent)) return true;
    WriteProgramLog(log_component::kAdding,
                    L"the adding window could not be made again; its job ends with nothing added");
    ending_ = true;
    Delete();
    return false;
}

void PlaylistFillDlg::End() {
    ending_ = true;
    if (hwnd_) {
        DestroyWindow(hwnd_);
    } else {
        Delete();
    }
}

void PlaylistFillDlg::Delete() {
    ZoPlaylistFill* owner = owner_;
    // The list file goes with the dialog; the owner may start a queued job after this, so it is
    // told which dialog went only once that one is deleted (by identity, never used).
    const auto gone = reinterpret_cast<std::uintptr_t>(this);
    delete this;
    owner->DialogGone(gone);
}

INT_PTR PlaylistFillDlg::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        auto* self = reinterpret_cast<PlaylistFillDlg*>(lParam);
        self->hwnd_ = hwnd;
        LRESULT unused = 0;
        self->keys_.ProcessWindowMessage(hwnd, msg, wParam, lParam, unused);
        self->OnInitDialog();
        return TRUE;
    }
    auto* self = reinterpret_cast<PlaylistFillDlg*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self) return FALSE;
    switch (msg) {
    case WM_TIMER:
        if (wParam == kTimerId) {
            self->OnTimer();
        } else if (wParam == kHandOverTimerId) {
            KillTimer(hwnd, kHandOverTimerId);
            self->ContinueHandOver();
        }
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kResultsReady) {
            self->OnResultsReady();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            self->Cancel();
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY: {
        LRESULT unused = 0;
        self->keys_.ProcessWindowMessage(hwnd, msg, wParam, lParam, unused);
        self->OnDestroy();
        return FALSE;
    }
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        self->hwnd_ = nullptr;
        if (self->selfOwned_ && !self->keepJob_) self->Delete();
        return FALSE;
    default: return FALSE;
    }
}

void PlaylistFillDlg::OnInitDialog() {
    if (HWND bar = GetDlgItem(hwnd_, kProgressBarId)) {
        const LONG_PTR style = GetWindowLongPtrW(bar, GWL_STYLE);
        if (!(style & PBS_MARQUEE)) SetWindowLongPtrW(bar, GWL_STYLE, style | PBS_MARQUEE);
        SendMessageW(bar, PBM_SETMARQUEE, TRUE, 0);
    }
    ComponentAccessor<IZoProgramWindow>(registry_, kUseKey).Get()->AddWindow(hwnd_);
    endNotice_->SetWindow(hwnd_);
    if (stage_ == StageNone && job_ != PlaylistFillJob::SavePlaylistJob) stage_ = StageStart;
    // A window made again for a running job shows as the one that went did: at once when that one
    // was shown, else once the job has lasted the delay.
    UINT delay = kStartDelayMs;
    if (stage_ == StageShow) delay = kShowDelayMs;
    if (stage_ == StageProgress) {
        stage_ = StageShow;
        delay = 0;
    }
    SetTimer(hwnd_, kTimerId, delay, nullptr);
}

void PlaylistFillDlg::OnTimer() {
    if (job_ == PlaylistFillJob::SavePlaylistJob) {
        KillTimer(hwnd_, kTimerId);
        RunSaveJob();
        Finish();
        return;
    }
    switch (stage_) {
    case StageStart:
        KillTimer(hwnd_, kTimerId);
        StartJob();
        return;
    case StageShow:
        // Placed as it shows: its owner may have moved, or be hidden, since the window was made.
        CenterWindow(hwnd_);
        ShowWindow(hwnd_, SW_SHOW);
        stage_ = StageProgress;
        SetTimer(hwnd_, kTimerId, kProgressPeriodMs, nullptr);
        return;
    case StageProgress: UpdateProgressText(); return;
    case StageNone: Finish(); return;
    }
}

void PlaylistFillDlg::StartJob() {
    const PlaylistFillPickers& pickers = owner_->GetPickers();
    std::optional<PickerScope> picking(std::in_place, pickerOpen_);
    auto settings = ComponentAccessor<IZoProgramSettings>(registry_, kUseKey).Get();
    switch (job_) {
    case PlaylistFillJob::FolderJob: {
        std::wstring title;
        auto language = ComponentAccessor<IZoMultiLanguage>(registry_, kUseKey).Get();
        if (kind_ == kPlaylistItemDvd) {
            language->FormatString(title, 11232, L"Please select DVD disc");
        } else {
            language->FormatString(title, 11231, L"Please select directory");
        }
        // The folder may be stored with environment names ("%HOME%/Videos").
        const std::wstring stored = settings->ReadString(L"Playlist\\LastFolderPath", L"");
        std::wstring folder(ExpandEnvironmentStringsW(stored.c_str(), nullptr, 0), L'\0');
        folder.resize(ExpandEnvironmentStringsW(stored.c_str(), folder.data(),
                                                static_cast<DWORD>(folder.size())) -
                      1);
        if (pickers.pickFolder && pickers.pickFolder(hwnd_, title, folder) && !folder.empty()) {
            settings->WriteString(L"Playlist\\LastFolderPath", folder);
            paths_.push_back(folder);
        }
        break;
    }
    case PlaylistFillJob::FilesJob: {
        std::wstring filter;
        int index = 0;
        BuildMediaFileFilter(filter, registry_, &index);
        if (pickers.pickFiles) pickers.pickFiles(hwnd_, filter, index, paths_);
        if (!paths_.empty() && kind_ == kPlaylistItemFile && ask3dLayout_) {
            int layout = settings->ReadInt(L"Playback\\Last3dOpenLayout", 0);
            if (pickers.pick3dLayout && pickers.pick3dLayout(hwnd_, layout)) {
                settings->WriteInt(L"Playback\\Last3dOpenLayout", layout);
                layout_ = layout;
            } else {
                paths_.clear();
            }
        }
        break;
    }
    case PlaylistFillJob::PlaylistFileJob:
        if (listFile_) {
            paths_.push_back(listFile_->GetPath());
        } else {
            std::wstring filter;
            std::wstring extension;
            BuildPlaylistFileFilter(filter, registry_, false, extension);
            if (pickers.pickFiles) pickers.pickFiles(hwnd_, filter, 1, paths_);
        }
        break;
    case PlaylistFillJob::SavePlaylistJob:
    case PlaylistFillJob::ProbeJob: break;
    }

    // The choosers are closed; Finish below may destroy this dialog.
    picking.reset();
    // Without a thread nothing is added, as when nothing was chosen.
    if (!paths_.empty() || probe_) StartWorker();
    if (!work_) {
        Finish();
        return;
    }
    stage_ = StageShow;
    SetTimer(hwnd_, kTimerId, kShowDelayMs, nullptr);
}

void PlaylistFillDlg::RunSaveJob() {
    const PlaylistFillPickers& pickers = owner_->GetPickers();
    const PickerScope picking(pickerOpen_);
    auto manager = ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get();
    std::wstring path;
    manager->GetPlaylistName(manager->GetActivePlaylistId(), path);
    std::wstring filter;
    std::wstring extension;
    BuildPlaylistFileFilter(filter, registry_, true, extension);
    if (pickers.pickSavePath && pickers.pickSavePath(hwnd_, filter, extension, path)) {
        SavePlaylistFile(path, registry_);
    }
}

void PlaylistFillDlg::StartWorker() {
    // The worker gets copies of what it needs: it may outlive this dialog.
    IZoQueryInterface* registry = registry_;
    const PlaylistFillJob job = job_;
    const std::int32_t kind = kind_;
    const int layout = layout_;
    const std::vector<std::wstring> paths = paths_;
    const IZoPlaylistFill::ProbeJob probe = probe_;
    auto body = [registry, job, kind, layout, paths, probe](PlaylistFillWork& work) {
        if (probe) {
            std::vector<PlaylistItemPtr> probed;
            probe(probed, work);
            if (!work.StopRequested()) work.HandOver(probed);
            return;
        }
        PathResolver resolver(registry, [&work] { return work.StopRequested(); });
        std::vector<PlaylistItemPtr> local;
        if (job == PlaylistFillJob::FolderJob) {
            const std::wstring& folder = paths.front();
            if (kind == kPlaylistItemDvd) {
                resolver.Resolve(local, folder, kPlaylistItemDvd, false);
                if (local.empty()) resolver.ScanFolder(local, folder);
            } else {
                resolver.ScanFolder(local, folder);
            }
        } else {
            for (const std::wstring& path : paths) {
                if (work.StopRequested()) break;
                resolver.Resolve(local, path, kind, true);
            }
        }
        if (work.StopRequested()) return;  // a stopped job hands nothing over
        if (layout != -1) {
            for (const PlaylistItemPtr& item : local) item->SetTech("3d", std::to_string(layout));
        }
        work.HandOver(local);
    };
    // Told also when the job failed, so that the dialog ends; a job that ended with the window
    // takes no message.
    auto done = [notice = endNotice_] { notice->Tell(); };
    work_ = PlaylistFillWork::Start(body, done);
    if (work_) owner_->KeepWork(work_);
}

void PlaylistFillDlg::OnResultsReady() {
    // The stage timer goes on: a hand-over that lasts shows the window and its Cancel.
    if (!HandOverAdd()) {
        Finish();
        return;
    }
    ContinueHandOver();
}

void PlaylistFillDlg::ContinueHandOver() {
    const auto stepEnd = std::chrono::steady_clock::now() + owner_->GetHandOverStep();
    if (add_->Continue([stepEnd] { return std::chrono::steady_clock::now() >= stepEnd; })) {
        Finish();
        return;
    }
    // Due only after the loop has waited once: Qt's input and paint are handled in that wait.
    SetTimer(hwnd_, kHandOverTimerId, kHandOverPauseMs, nullptr);
}

ActivePlaylistAdd* PlaylistFillDlg::HandOverAdd() {
    std::vector<PlaylistItemPtr> items;
    if (!add_ && work_ && work_->GetHandedOver(items))
        add_ = owner_->StartAdd(std::move(items), replaceAndPlay_);
    return add_.get();
}

void PlaylistFillDlg::Cancel() {
    cancelled_ = true;
    if (add_) add_->Stop();
    Finish();
}

void PlaylistFillDlg::Finish() {
    ending_ = true;
    owner_->ClearBusy();
    DestroyWindow(hwnd_);
}

void PlaylistFillDlg::OnDestroy() {
    KillTimer(hwnd_, kTimerId);
    KillTimer(hwnd_, kHandOverTimerId);
    endNotice_->SetWindow(nullptr);
    // A window closed by anything but the user's Cancel still delivers what the worker handed over.
    if (!cancelled_ && HandOverAdd()) add_->Continue();
    // Taken away with its owner before the hand-over, the window leaves the job running (not while
    // the job still asks for its paths: its chooser went with the window).
    keepJob_ = !ending_ && !add_ && !pickerOpen_ && stage_ != StageNone;
    // Not waited for: the worker asks the flag between files and inside probes and then hands
    // nothing over; one caught in a call that does not return must not hold the window.
    if (!keepJob_ && work_) work_->RequestStop();
    ComponentAccessor<IZoProgramWindow>(registry_, kUseKey).Get()->RemoveWindow(hwnd_);
}

void PlaylistFillDlg::UpdateProgressText() {
    progressText_.clear();
    std::vector<PlaylistItemPtr> results;
    if (work_) work_->GetHandedOver(results);
    std::wstring path;
    std::size_t count = results.size();
    if (!results.empty()) {
        results.back()->GetMeta(MetaType::FilePath, path);
    } else if (work_) {
        // Before the hand-over: what the worker has found so far.
        count = work_->GetFound(path);
    }
    if (count > 0) progressText_ = L"(#" + std::to_wstring(count) + L") " + path;
    SetDlgItemTextW(hwnd_, kProgressTextId, progressText_.c_str());
}

void PlaylistFillDlg::FlashForeground() {
    // The chooser this job has open, else the window once it shows.
    if (pickerOpen_ && ActivateOpenChooser()) return;
    if (!hwnd_ || !IsWindowVisible(hwnd_)) return;
    SetActiveWindow(hwnd_);
    FLASHWINFO flash;
    flash.hwnd = hwnd_;
    flash.dwFlags = FLASHW_CAPTION;
    flash.uCount = 8;
    flash.dwTimeout = 70;
    FlashWindowEx(&flash);
}
