/*
 * Replaces the pins in the shared context's video and audio lists with pins that deliver
 * uncompressed data, which the later stages read from the same lists. AddDecoders lets the inner
 * stages run first, then passes each list through DecodePins. IsUncompressed decides there whether
 * a pin stays as it is or needs a decoder.
 */
#include "player/graph/ds_player_decoders.h"

#include <vector>

#include "platform/graph/graph_types.h"
#include "platform/graph/graph_utils.h"
#include "player/filters/ds_audio_raw_filter.h"
#include "player/graph/lav_filters.h"

bool DsPlayerDecoders::IsUncompressed(IPin* pin, bool video) {
    std::vector<CMediaType> types;
    DistinctMediaTypes(pin, &types);
    // One matching type among those offered is enough, wherever it stands in the list.
    for (const CMediaType& type : types) {
        if (type.bTemporalCompression || !type.bFixedSizeSamples) continue;
        if (video && type.majortype == MEDIATYPE_Video &&
            (type.formattype == FORMAT_VideoInfo || type.formattype == FORMAT_VideoInfo2))
            return true;
        if (!video && type.majortype == MEDIATYPE_Audio && type.subtype == MEDIASUBTYPE_PCM &&
            type.formattype == FORMAT_WaveFormatEx)
            return true;
    }
    return false;
}

HRESULT DsPlayerDecoders::AddDecoders() {
    HRESULT hr = InnerStep(&DsPlayerBase::AddDecoders);
    if (FAILED(hr)) return hr;
    if (context_->video.empty() && context_->audio.empty()) return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
    DecodePins(true);
    DecodePins(false);
    // One kind is enough: a file whose audio decodes and whose video does not still gives S_OK.
    return context_->video.empty() && context_->audio.empty() ? VFW_E_NO_DECOMPRESSOR : S_OK;
}

void DsPlayerDecoders::DecodePins(bool video) {
    std::vector<ComPtr<IPin>>& pins = video ? context_->video : context_->audio;
    std::vector<ComPtr<IPin>> decoded;
    for (const ComPtr<IPin>& pin : pins) {
        // Only the first video stream is shown: a decoder for another would decode for nothing.
        if (video && !decoded.empty()) break;
        if (IsUncompressed(pin.Get(), video)) {
            decoded.push_back(pin);
            continue;
        }
        if (!FilterOfPin(pin.Get())) continue;
        ComPtr<IBaseFilter> decoder;
        ComPtr<IPin> output;
        if (CreateLavDecoder(video, decoder.Out()) &&
            SUCCEEDED(AddFilter(decoder.Get(), video ? L"Video Decoder" : L"Audio Decoder"))) {
            ComPtr<IPin> decoderInput = GetInputPin(decoder.Get());
            ComPtr<IPin> decoderOutput = GetOutputPin(decoder.Get());
            if (decoderInput && decoderOutput &&
                SUCCEEDED(graph_->ConnectDirect(pin.Get(), decoderInput.Get(), nullptr)))
                output = decoderOutput;
        }
        if (!output && !video) {
            // Whatever registered decoder the graph finds that delivers PCM.
            ComPtr<IBaseFilter> raw(new DsAudioRawFilter());
            if (SUCCEEDED(AddFilter(raw.Get(), L"Dummy"))) {
                ComPtr<IPin> rawInput;
                if (SUCCEEDED(GetPin(raw.Get(), PINDIR_INPUT, rawInput.Out())) &&
                    SUCCEEDED(graph_->Connect(pin.Get(), rawInput.Get())))
                    output = UpstreamPinOf(raw.Get(), rawInput.Get());
                // The raw filter only served to make the graph build the chain. The decoder's
                // output pin is read before the removal, which frees that pin for the next stage.
                graph_->RemoveFilter(raw.Get());
            }
        }
        // Checked only after the fallback, since Connect may have used this decoder too.
        if (decoder) RemoveIfUnconnected(graph_.Get(), decoder.Get());
        if (output) decoded.push_back(output);
    }
    // A pin that found no decoder is missing from the new list, so later stages never see it.
    pins = std::move(decoded);
}
