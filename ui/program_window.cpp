/*
 * Ties the main dialog and the registered windows to the stored window settings and to the
 * player's state. The public class forwards to an impl that holds the on-top type, the registered
 * windows and one snapping record per snapped window. Player state changes arrive through a signal
 * and lead to two results: the dialog's topmost state and the thread's request to stay awake.
 * Setting changes are written to the settings first and then applied to the windows. The main
 * dialog is asked for anew each time, so it may be absent.
 */
#include "ui/program_window.h"

#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_playback.h"
#include "app/i_zo_program_settings.h"
#include "app/windows_hook_mux.h"
#include "platform/display/power_request.h"
#include "platform/win_user.h"
#include "platform/win_window.h"
#include "platform/window_geometry.h"
#include "playlist/playlist_item.h"
#include "ui/snap_to_desktop.h"

#include <map>
#include <set>

namespace {

constexpr char kUseKey[] = "ZoProgramWindow";
constexpr wchar_t kOnTopKey[] = L"MainView\\OnTopType";
constexpr wchar_t kSnapKey[] = L"MainView\\SnapToDesktop";
constexpr wchar_t kTranspLevelKey[] = L"MainView\\TranspLevel";
constexpr wchar_t kTranspEnabledKey[] = L"MainView\\TranspEnabled";
constexpr int kOpaque = 100;
constexpr int kDefaultTransparency = 75;

constexpr OnTopType kOnTopNever = 0;
constexpr OnTopType kOnTopAlways = 1;
constexpr OnTopType kOnTopWhilePlaying = 2;

// The type is stored as a plain number, so the range is tested here for both stored and passed
// values: 0 to 2 pass, -1 and 3 do not. It relies on the three constants being consecutive.
bool IsOnTopType(int value) { return value >= kOnTopNever && value <= kOnTopWhilePlaying; }

// The component listens to the thread's keys for its life and lets every key pass.
BOOL PassKey(int, WPARAM, LPARAM, void*) { return FALSE; }

}  // namespace

class ProgramWindow::impl {
public:
    impl(IZoQueryInterface* registry, ProgramWindow* owner) : owner_(owner), registry_(registry) {
        const int stored = Settings()->ReadInt(kOnTopKey, kOnTopNever);
        // A stored value out of range, such as 7, counts as never on top.
        onTop_ = IsOnTopType(stored) ? stored : kOnTopNever;
        auto playback = Playback();
        // Ended before anything else of the impl goes, so the handler never outlives it.
        stateChanged_ = playback->ConnectStateChanged(
            [this](const ZoPlayerState& state) { PlayerStateChanged(state); },
            boost::signals2::at_back);
        // The signal tells of later changes alone, so the present state is applied once by hand; a
        // preview that is already playing gets its wake request here.
        PlayerStateChanged(playback->GetState());
    }

    ~impl() {
        // Disconnected first, so that no state change can renew the wake request that the next
        // line drops.
        stateChanged_.disconnect();
        SetThreadExecutionState(ES_CONTINUOUS);
        SnapAll(false);
        windows_.clear();
    }

    void AddWindow(HWND window) {
        windows_.insert(window);
        // The window is remembered even while snapping is off, so that SetSnapping can attach it
        // later.
        if (Snapping()) Snap(window);
    }

    void RemoveWindow(HWND window) {
        windows_.erase(window);
        Unsnap(window);
    }

    bool Snapping() { return Settings()->ReadInt(kSnapKey, 0) != 0; }

    void SetSnapping(bool on) {
        if (on == Snapping()) return;
        Settings()->WriteInt(kSnapKey, on ? 1 : 0);
        SnapAll(on);
    }

    OnTopType OnTop() const { return onTop_; }

    void SetOnTop(OnTopType type) {
        // An unchanged or unknown type ends here: nothing is stored, applied or signalled.
        if (type == onTop_ || !IsOnTopType(type)) return;
        onTop_ = type;
        Settings()->WriteInt(kOnTopKey, type);
        ApplyOnTop();
        // Signalled last, so that listeners find the new type already stored and applied.
        owner_->onTopChanged_(onTop_);
    }

    void SetTransparency(bool enabled, int level) {
        // The pair of false and 100, which is also what GetTransparency reports, leaves the stored
        // values untouched.
        if (!enabled && level == kOpaque) return;
        auto settings = Settings();
        settings->WriteInt(kTranspLevelKey, level);
        settings->WriteInt(kTranspEnabledKey, enabled ? 1 : 0);
        // The main dialog is kept opaque whatever is stored.
        HWND dialog = MainDialog();
        if (dialog)
            SetWindowLongPtrW(
                dialog, GWL_EXSTYLE,
                GetWindowLongPtrW(dialog, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    }

private:
    std::shared_ptr<IZoProgramSettings> Settings() const {
        return ComponentAccessor<IZoProgramSettings>(registry_, kUseKey).Get();
    }
    std::shared_ptr<IZoPlayback> Playback() const {
        return ComponentAccessor<IZoPlayback>(registry_, kUseKey).Get();
    }
    HWND MainDialog() const {
        return ComponentAccessor<IZoBaseProgramStuff>(registry_, kUseKey).Get()->GetMainDialog();
    }

    void ApplyOnTop() {
        HWND dialog = MainDialog();
        if (!dialog) return;
        const bool playing = Playback()->GetState() == ZoPlayerState::Playing;
        // With type 2 the dialog is topmost during play and drops back when paused; with type 1
        // the player's state makes no difference.
        const bool topmost = onTop_ == kOnTopAlways || (onTop_ == kOnTopWhilePlaying && playing);
        SetWindowPos(dialog, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }

    void PlayerStateChanged(ZoPlayerState state) {
        // The other two types do not depend on the player, so the dialog needs no update for them.
        if (onTop_ == kOnTopWhilePlaying) ApplyOnTop();
        // Each call replaces the thread's earlier request. ES_CONTINUOUS alone therefore ends it,
        // which is the result for every state but Playing, and for Playing without a current item.
        // A sound track keeps the system awake, and a video the display too.
        EXECUTION_STATE flags = ES_CONTINUOUS;
        if (state == ZoPlayerState::Playing) {
            if (auto item = Playback()->GetCurrentItem(nullptr)) {
                flags |= ES_SYSTEM_REQUIRED;
                if (item->HasTech("HasVideo")) flags |= ES_DISPLAY_REQUIRED;
            }
        }
        SetThreadExecutionState(flags);
    }

    void Snap(HWND window) {
        auto found = snaps_.find(window);
        // A window that is still attached keeps its record, so snapping it twice adds no second
        // subclass. A record that is no longer attached is replaced.
        if (found != snaps_.end() && found->second->IsAttached()) return;
        auto record = std::make_shared<SnapToDesktop>();
        // A failed attach leaves no new record, so a later call can try again.
        if (record->Attach(window)) snaps_[window] = std::move(record);
    }

    // A record that another subclass covers stays alive until its window is gone.
    static void Release(std::shared_ptr<SnapToDesktop> record) {
        if (!record->Detach()) KeepUntilWindowGone(std::move(record));
    }

    void Unsnap(HWND window) {
        auto found = snaps_.find(window);
        if (found == snaps_.end()) return;
        Release(std::move(found->second));
        snaps_.erase(found);
    }

    void SnapAll(bool on) {
        if (on) {
            for (HWND window : windows_) Snap(window);
            // The main dialog takes part without being registered through AddWindow.
            if (HWND dialog = MainDialog()) Snap(dialog);
            return;
        }
        // Goes over the records and not the registered windows, so that the main dialog is
        // released as well. The loop leaves empty pointers in the map, which is why it is cleared
        // right after.
        for (auto& [window, record] : snaps_) Release(std::move(record));
        snaps_.clear();
    }

    ProgramWindow* owner_;
    IZoQueryInterface* registry_;
    std::set<HWND> windows_;
    OnTopType onTop_ = kOnTopNever;
    std::map<HWND, std::shared_ptr<SnapToDesktop>> snaps_;
    boost::signals2::scoped_connection stateChanged_;
};

ProgramWindow::ProgramWindow(IZoQueryInterface* registry)
    : impl_(std::make_unique<impl>(registry, this)) {
    // The callback and this object together identify the subscription, so the destructor must pass
    // the same values to end it.
    SubscribeWindowsHook(WH_KEYBOARD, &PassKey, this);
}

ProgramWindow::~ProgramWindow() {
    UnsubscribeWindowsHook(WH_KEYBOARD, &PassKey, this);
    impl_.reset();
}

void ProgramWindow::AddWindow(HWND window) { impl_->AddWindow(window); }
void ProgramWindow::RemoveWindow(HWND window) { impl_->RemoveWindow(window); }
bool ProgramWindow::GetSnapToDesktop() { return impl_->Snapping(); }
void ProgramWindow::SetSnapToDesktop(bool on) { impl_->SetSnapping(on); }
OnTopType ProgramWindow::GetOnTopType() { return impl_->OnTop(); }
void ProgramWindow::SetOnTopType(OnTopType type) { impl_->SetOnTop(type); }

boost::signals2::connection ProgramWindow::ConnectOnTopTypeChanged(
    const OnTopSignal::slot_type& slot, boost::signals2::connect_position position) {
    return onTopChanged_.connect(slot, position);
}

bool ProgramWindow::GetTransparency(int& level) {
    // A fixed answer that does not read the stored level, in keeping with SetTransparency, which
    // leaves the dialog opaque.
    level = kOpaque;
    return false;
}

bool ProgramWindow::GetDefaultTransparency(int& level) {
    level = kDefaultTransparency;
    return false;
}

void ProgramWindow::SetTransparency(bool enabled, int level) {
    impl_->SetTransparency(enabled, level);
}
