/*
 * Cuts the context's video and audio lists down to at most one pin each, as the renderers connect
 * only the first. AddSwitchers runs the inner stages, then has ReducePins empty each list and hand
 * back the pin to put in again.
 */
#include "player/graph/ds_player_switchers.h"

#include "platform/graph/graph_utils.h"
#include "player/filters/ds_audio_switcher_filter.h"

HRESULT DsPlayerSwitchers::AddSwitchers() {
    HRESULT hr = InnerStep(&DsPlayerBase::AddSwitchers);
    if (FAILED(hr)) return hr;
    ComPtr<IPin> video = ReducePins(true);
    ComPtr<IPin> audio = ReducePins(false);
    if (!video && !audio) return E_FAIL;
    if (video) context_->video.push_back(video);
    if (audio) context_->audio.push_back(audio);
    return S_OK;
}

ComPtr<IPin> DsPlayerSwitchers::ReducePins(bool video) {
    std::vector<ComPtr<IPin>> pins = std::move(video ? context_->video : context_->audio);
    (video ? context_->video : context_->audio).clear();
    if (pins.empty()) return {};
    if (pins.size() == 1 || video) return pins.front();
    HRESULT hr = S_OK;
    ComPtr<IBaseFilter> switcher(new DsAudioSwitcherFilter(&hr));
    if (SUCCEEDED(hr) && SUCCEEDED(AddFilter(switcher.Get(), L"Audio Switcher"))) {
        for (const ComPtr<IPin>& pin : pins) {
            ComPtr<IPin> input = FirstFreeInputPin(switcher.Get());
            // A refused connection is passed over: with three pins and one refusal, two inputs are
            // connected and the switcher is still used. If none connects, the first pin goes on
            // alone.
            if (input) graph_->ConnectDirect(pin.Get(), input.Get(), nullptr);
        }
        int connectedInputs = 0;
        CountFilterPins(switcher.Get(), nullptr, nullptr, &connectedInputs, nullptr);
        ComPtr<IPin> output = GetOutputPin(switcher.Get());
        if (connectedInputs > 0 && output) return output;
        graph_->RemoveFilter(switcher.Get());
    }
    return pins.front();
}
