/*
 * Plays the first pin of the context's audio list through the DirectSound renderer and sets its
 * volume. AddRenderers connects the renderer, and FinishGraph then subscribes to the volume and
 * mute signals and applies the current state once. Each later signal ends in ApplyVolume, which
 * reads both values afresh.
 */
#include "player/graph/ds_player_render_audio.h"

#include <algorithm>
#include <cmath>

#include "app/component_accessor.h"
#include "app/i_zo_playback_volume.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_types.h"
#include "platform/graph/graph_utils.h"

long DsPlayerRenderAudio::VolumeToHundredthsOfDecibel(int level) {
    // A level above 100 would ask for gain the renderer refuses; the component keeps 0..100.
    const double v = std::min(level, 100);
    const double decibels = v <= 0.00001 ? -100.0 : 20.0 * std::log10(std::fabs(v) / 100.0);
    // The value is never above 0 and the cast cuts toward zero, so taking off 0.5 first rounds to
    // the nearest unit. Level 50 gives -602.06, then -602.56 and -602; level 0 gives -10000, the
    // renderer's silence.
    return static_cast<long>(decibels * 100.0 - 0.5);
}

HRESULT DsPlayerRenderAudio::AddRenderers() {
    HRESULT hr = InnerStep(&DsPlayerBase::AddRenderers);
    if (FAILED(hr)) return hr;
    if (context_->audio.empty()) return S_FALSE;
    ComPtr<IBaseFilter> renderer;
    hr = CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_ALL, IID_IBaseFilter,
                          renderer.OutVoid());
    if (FAILED(hr)) return hr;
    hr = AddFilter(renderer.Get(), L"Audio Renderer");
    if (FAILED(hr)) return hr;
    hr = graph_->ConnectDirect(context_->audio.front().Get(), GetInputPin(renderer.Get()).Get(),
                               nullptr);
    if (SUCCEEDED(hr)) context_->audio.clear();
    return hr;
}

HRESULT DsPlayerRenderAudio::FinishGraph() {
    HRESULT hr = DsPlayerBase::FinishGraph();
    if (FAILED(hr)) return hr;
    auto volume = GetComponent<IZoPlaybackVolume>();
    // The slots hold only a weak reference, so a subscription does not keep the stage alive;
    // track_foreign holds it for the length of a call and drops the slot once it is gone.
    std::weak_ptr<DsPlayerBase> weak = weak_from_this();
    auto apply = [weak] {
        if (auto self = weak.lock()) static_cast<DsPlayerRenderAudio*>(self.get())->ApplyVolume();
    };
    IZoPlaybackVolume::VolumeSignal::slot_type onVolume([apply](int) { apply(); });
    IZoPlaybackVolume::MuteSignal::slot_type onMute([apply](bool) { apply(); });
    if (auto self = weak.lock()) {
        volume->ConnectVolumeChanged(onVolume.track_foreign(self), boost::signals2::at_back);
        volume->ConnectMuteChanged(onMute.track_foreign(self), boost::signals2::at_back);
    }
    ApplyVolume();
    return hr;
}

void DsPlayerRenderAudio::ApplyVolume() {
    auto audio = graph_.As<IBasicAudio>();
    if (!audio) return;
    auto volume = GetComponent<IZoPlaybackVolume>();
    audio->put_Volume(VolumeToHundredthsOfDecibel(volume->GetMute() ? 0 : volume->GetVolume()));
}
