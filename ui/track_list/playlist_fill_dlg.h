#pragma once

#include "app_ui/zo_logic_filters.h"
#include "platform/win_types.h"
#include "playlist/i_zo_playlist_fill.h"
#include "playlist/playlist_item.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ActivePlaylistAdd;
class IZoQueryInterface;
class PlaylistFillWork;
class ZoPlaylistFill;
class ZoTempPath;

enum class PlaylistFillJob : std::int32_t {
    FolderJob = 0,        // a picked folder, scanned on the worker
    FilesJob = 1,         // picked files, optionally with a 3D layout, resolved on the worker
    PlaylistFileJob = 2,  // a given list file, or picked ones, resolved on the worker
    SavePlaylistJob = 3,  // a picked file name; the active playlist is saved, no worker
    ProbeJob = 4,         // the main window's own probe of paths it chose, run on the worker
};

// Runs one job of the adding component ("Adding in progress..."): asks for paths where the job
// needs them, resolves them on a worker, shows its window only once the work has lasted about a
// second, and hands the items to the owner's AddFiles on the main thread. Lives on the main thread,
// owns itself and deletes itself once its window is gone.
//
// The worker is stopped by a flag that it asks between files and inside probes; the window going
// (Cancel, closing) does not wait for it, and the owner waits for its end only as the program goes
// down, and then bounded. The items it handed over are added in steps with the message loop turning
// between them, so that Cancel, Esc and closing the program act at once at that stage too. The
// user's Cancel adds nothing more (what is in the playlist already stays); when the window goes
// otherwise, even before the hand-over message is handled, the rest is added at once.
//
// A window that goes with its owner before the hand-over (the main window made anew for another
// language) does not end the job: the worker goes on, and the owner makes the window again over the
// new main window (Reopen), where the job carries on as if nothing had happened.
class PlaylistFillDlg {
public:
    static constexpr UINT_PTR kTimerId = 46;
    // The next step of adding what the worker handed over.
    static constexpr UINT_PTR kHandOverTimerId = 47;
    static constexpr WORD kResultsReady = 11;

    enum Stage { StageNone = 0, StageStart = 1, StageShow = 2, StageProgress = 3 };

    // Makes the dialog and its hidden modeless window from its template (owned by parent, which may
    // be null); the job starts from the window's timer. Null when the window cannot be made (also
    // when the window layer is not running). The dialog owns itself.
    static PlaylistFillDlg* Start(ZoPlaylistFill* owner, IZoQueryInterface* registry,
                                  PlaylistFillJob job, std::int32_t kind, bool replaceAndPlay,
                                  bool ask3dLayout, std::shared_ptr<ZoTempPath> listFile,
                                  HWND parent, IZoPlaylistFill::ProbeJob probe = {});
    PlaylistFillDlg(const PlaylistFillDlg&) = delete;
    PlaylistFillDlg& operator=(const PlaylistFillDlg&) = delete;

    HWND GetHwnd() const { return hwnd_; }
    // A request while this job runs: brings its open chooser forward, else activates and flashes
    // its window once that shows.
    void FlashForeground();
    // "(#count) path of the last result", or empty; shown once the window is visible.
    std::wstring GetProgressText() const { return progressText_; }
    // The user's "Cancel": the results not yet in the playlist are dropped.
    void Cancel();
    // Makes the window again, owned by parent, for a job whose window went with its owner: in the
    // current language, shown at once when the old one was. False when no window can be made: the
    // job has then ended and this object is gone.
    bool Reopen(HWND parent);
    // The owner goes: the worker is stopped and the dialog deleted, with its window if it has one.
    void End();

private:
    class EndNotice;

    PlaylistFillDlg(ZoPlaylistFill* owner, IZoQueryInterface* registry, PlaylistFillJob job,
                    std::int32_t kind, bool replaceAndPlay, bool ask3dLayout,
                    std::shared_ptr<ZoTempPath> listFile);
    ~PlaylistFillDlg();

    static INT_PTR DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    void OnTimer();
    void OnResultsReady();
    // Adds for one step, then lets the message loop run until the next step.
    void ContinueHandOver();
    void OnDestroy();
    void StartJob();
    void RunSaveJob();
    void UpdateProgressText();
    // Starts the job's worker; work_ stays null when no thread can be made.
    void StartWorker();
    // The add of what the worker handed over, made once; null when nothing was handed over.
    ActivePlaylistAdd* HandOverAdd();
    // Clears the owner's busy flag and destroys the window; this object is gone afterwards.
    void Finish();
    // The window from the current language's template, else the program's own; null when none.
    HWND CreateWindowOver(HWND parent);
    // Deletes this object and then tells the owner, which may start a queued job.
    void Delete();

    ZoPlaylistFill* owner_;
    IZoQueryInterface* registry_;
    PlaylistFillJob job_;
    Stage stage_ = StageNone;
    std::int32_t kind_;
    bool replaceAndPlay_;
    bool ask3dLayout_;
    int layout_ = -1;
    std::vector<std::wstring> paths_;
    std::shared_ptr<ZoTempPath> listFile_;
    IZoPlaylistFill::ProbeJob probe_;
    HWND hwnd_ = nullptr;
    // The dialog keys (Esc cancels, Tab and the arrows move the focus) while the window exists.
    CDlgBehavior<> keys_{&hwnd_};
    bool pickerOpen_ = false;  // while the job asks the user for its paths
    bool selfOwned_ = false;   // from a successful creation on: deleted when its job has ended
    bool ending_ = false;      // the job ends with the window going (Finish, End)
    bool keepJob_ = false;     // the window went from under a running job, which goes on without it
    std::wstring progressText_;

    std::shared_ptr<PlaylistFillWork> work_;
    std::shared_ptr<EndNotice> endNotice_;
    std::unique_ptr<ActivePlaylistAdd> add_;
    bool cancelled_ = false;
};
