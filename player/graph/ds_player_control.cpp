/*
 * Controls a built graph and delivers its events. PrepareGraph subclasses the frame window and has
 * the graph post a message there, which ProcessWindowMessage answers by draining the event queue.
 * Each event passes through the stages' OnGraphEvent and then the registered callbacks; an ending
 * event closes the graph before completion is reported. The playback and seeking methods keep no
 * state of their own but ask the graph for an interface on each call, and do nothing or return a
 * fallback when there is none.
 */
#include "player/graph/ds_player_control.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

#include "platform/graph/graph_types.h"
#include "platform/graph/graph_utils.h"
#include "platform/graph_runtime/vmr9_interfaces.h"
#include "platform/program_log.h"

namespace {

// A state read by the UI thread never waits: the renderers answer a pending change at once.
constexpr long kStateWaitMs = 0;

// A seek the graph refused leaves the picture where it was: the log says why.
void LogSeekFailure(HRESULT hr) {
    if (SUCCEEDED(hr)) return;
    wchar_t code[16] = {};
    // The casts keep exactly 32 bits without sign extension, so E_FAIL prints as 0x80004005.
    std::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(static_cast<std::uint32_t>(hr)));
    WriteProgramLog(log_component::kGraph, std::wstring(L"seeking failed: ") + code);
}

}  // namespace

DsPlayerControl::DsPlayerControl(DsPlayerBase* inner, HWND frame)
    : DsPlayerBase(inner), frame_(frame), subclass_(this, 0) {}

// Covers destruction without Close: the frame must not go on sending messages to a dead object.
DsPlayerControl::~DsPlayerControl() { subclass_.UnsubclassWindow(); }

void DsPlayerControl::Close() {
    if (events_) {
        // Notification ends before the graph is stopped, so stopping posts nothing more. A message
        // already in the queue finds events_ empty and is answered with 0.
        events_->SetNotifyWindow(0, 0, 0);
        events_.Reset();
    }
    if (auto control = graph_.As<IMediaControl>()) control->Stop();
    subclass_.UnsubclassWindow();
    DsPlayerBase::Close();
}

HRESULT DsPlayerControl::PrepareGraph(std::wstring& path) {
    if (FAILED(DsPlayerBase::PrepareGraph(path))) return E_NOINTERFACE;
    // The window is subclassed before notification is switched on, so the first message already
    // has its handler. If a later line fails, the subclass stays until Close.
    if (!frame_ || !graph_ || !subclass_.SubclassWindow(frame_)) return E_NOINTERFACE;
    events_ = graph_.As<IMediaEventEx>();
    if (!events_) return E_NOINTERFACE;
    return events_->SetNotifyWindow(reinterpret_cast<LONG_PTR>(frame_), kGraphNotifyMessage, 0);
}

BOOL DsPlayerControl::ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result,
                                           DWORD mapId) {
    if (mapId != 0 || msg != kGraphNotifyMessage) return FALSE;
    result = PumpGraphEvents();
    return TRUE;
}

LRESULT DsPlayerControl::PumpGraphEvents() {
    if (!events_) return 0;
    // The callbacks and the closing below may release this stage's last outside reference.
    std::shared_ptr<DsPlayerBase> keepAlive = shared_from_this();
    // A callback may call Close, which resets events_; this reference keeps GetEvent and
    // FreeEventParams usable until the loop ends.
    ComPtr<IMediaEventEx> events = events_;
    bool ended = false;
    long lastCode = 0;
    HRESULT endResult = S_OK;
    long code = 0;
    LONG_PTR param1 = 0;
    LONG_PTR param2 = 0;
    // One message can stand for several events, so the queue is emptied. The timeout of 0 makes
    // GetEvent fail at once when nothing is left, instead of blocking the window's thread.
    while (SUCCEEDED(events->GetEvent(&code, &param1, &param2, 0))) {
        // OnGraphEvent may rewrite the three values, but FreeEventParams must get exactly what
        // GetEvent returned, because it releases strings or objects according to the code.
        const long fetchedCode = code;
        const LONG_PTR fetched1 = param1;
        const LONG_PTR fetched2 = param2;
        OnGraphEvent(code, param1, param2);
        // Iterates over a copy, since a callback may add or remove entries and invalidate the
        // iterators. Such a change takes effect with the next event.
        const std::vector<DsGraphNotifyCallback*> callbacks = callbacks_;
        for (DsGraphNotifyCallback* callback : callbacks)
            callback->OnGraphEvent(code, param1, param2);
        events->FreeEventParams(fetchedCode, fetched1, fetched2);
        lastCode = code;
        // Tests the code as the stages left it, so a stage can hide an ending or cause one. The
        // first parameter carries the result for completion and error abort; a user abort has none
        // and is given E_ABORT.
        if (code == EC_COMPLETE || code == EC_USERABORT || code == EC_ERRORABORT) {
            ended = true;
            endResult = code == EC_USERABORT ? E_ABORT : static_cast<HRESULT>(param1);
        }
    }
    // Closing waits until the queue is drained. If a callback has already closed this stage,
    // graph_ is empty and no completion is reported.
    if (ended && graph_) {
        Close();
        const std::vector<DsGraphNotifyCallback*> callbacks = callbacks_;
        for (DsGraphNotifyCallback* callback : callbacks)
            callback->OnGraphComplete(lastCode, endResult);
    }
    return 0;
}

long DsPlayerControl::GraphState() {
    auto control = graph_.As<IMediaControl>();
    if (!control) return -1;
    // -1 matches no real state, so a failed reading counts as neither running nor paused. The
    // return code is not needed: during a transition GetState still fills in the state.
    OAFilterState state = -1;
    control->GetState(kStateWaitMs, &state);
    return state;
}

void DsPlayerControl::Run() {
    auto control = graph_.As<IMediaControl>();
    // An unreadable state also leads to a Run call, since only a confirmed running graph is
    // skipped.
    if (control && GraphState() != State_Running) control->Run();
}

void DsPlayerControl::Pause() {
    auto control = graph_.As<IMediaControl>();
    // Pausing is allowed only from running; otherwise a stopped graph would be cued into the
    // paused state.
    if (control && GraphState() == State_Running) control->Pause();
}

bool DsPlayerControl::IsRunning() { return GraphState() == State_Running; }
bool DsPlayerControl::IsPaused() { return GraphState() == State_Paused; }

bool DsPlayerControl::CanSeek() {
    auto seeking = graph_.As<IMediaSeeking>();
    DWORD capabilities = AM_SEEKING_CanSeekAbsolute;
    // S_FALSE means only some of the requested capabilities exist, so success alone is not enough.
    return seeking && seeking->CheckCapabilities(&capabilities) == S_OK;
}

float DsPlayerControl::GetDuration(float defaultValue) {
    auto seeking = graph_.As<IMediaSeeking>();
    REFERENCE_TIME time = 0;
    if (!seeking || FAILED(GetSeekingTime(seeking.Get(), &time, true))) return defaultValue;
    // Times count units of 100 ns: 25,000,000 gives 2.5 seconds.
    return static_cast<float>(time) * 0.0000001f;
}

float DsPlayerControl::GetPosition(float defaultValue) {
    auto seeking = graph_.As<IMediaSeeking>();
    REFERENCE_TIME time = 0;
    if (!seeking || FAILED(GetSeekingTime(seeking.Get(), &time, false))) return defaultValue;
    return static_cast<float>(time) * 0.0000001f;
}

void DsPlayerControl::SetPositionTime(REFERENCE_TIME time) {
    auto seeking = graph_.As<IMediaSeeking>();
    if (!seeking || !CanSeek()) return;
    // Only the current position moves; the stop position is left unchanged.
    LogSeekFailure(seeking->SetPositions(&time, AM_SEEKING_AbsolutePositioning, nullptr,
                                         AM_SEEKING_NoPositioning));
}

void DsPlayerControl::SetPositionFraction(float fraction) {
    auto seeking = graph_.As<IMediaSeeking>();
    if (!seeking || !CanSeek()) return;
    REFERENCE_TIME duration = 0;
    if (FAILED(GetSeekingTime(seeking.Get(), &duration, true))) return;
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (duration < 0) duration = 0;
    // With a duration of 400,000,000 (40 s), a fraction of 0.25 seeks to 100,000,000 (10 s), and
    // 1.5 is clamped to the end. A negative duration has become 0, which seeks to the start.
    REFERENCE_TIME target = static_cast<REFERENCE_TIME>(static_cast<float>(duration) * fraction);
    LogSeekFailure(seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                         AM_SEEKING_NoPositioning));
}

bool DsPlayerControl::GetNativeVideoSize(SIZE& size) {
    ComPtr<IBaseFilter> renderer;
    if (!graph_ || FAILED(FindVideoRenderer(graph_.Get(), renderer.Out()))) return false;
    // A windowless VMR9 is asked directly, and its failure is final; other renderers are read
    // through the graph's IBasicVideo. The caller's size is written only on success.
    if (auto vmr9 = renderer.As<IVMRWindowlessControl9>()) {
        LONG width = 0;
        LONG height = 0;
        if (FAILED(vmr9->GetNativeVideoSize(&width, &height, nullptr, nullptr))) return false;
        size.cx = width;
        size.cy = height;
        return true;
    }
    auto video = graph_.As<IBasicVideo>();
    long width = 0;
    long height = 0;
    if (!video || FAILED(video->get_VideoWidth(&width)) || FAILED(video->get_VideoHeight(&height)))
        return false;
    size.cx = width;
    size.cy = height;
    return true;
}

// The pointer is not owned, so the callback must be removed before it is destroyed. One added
// twice is called twice per event.
void DsPlayerControl::AddGraphCallback(DsGraphNotifyCallback* callback) {
    callbacks_.push_back(callback);
}

void DsPlayerControl::RemoveGraphCallback(DsGraphNotifyCallback* callback) {
    // Removes a single entry, so a callback added twice needs two removals; an unknown one is
    // ignored.
    auto it = std::find(callbacks_.begin(), callbacks_.end(), callback);
    if (it != callbacks_.end()) callbacks_.erase(it);
}
