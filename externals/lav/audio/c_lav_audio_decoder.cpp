/*
 * Turns decoded audio frames into timed buffers of interleaved 16-bit PCM. Connecting the input
 * fixes the output's rate, channel count and layout in OnInputType, and the offered types and
 * buffer sizes follow from these. While streaming, DeliverFrame sets the clock and the resampler,
 * Convert resamples and trims, and DeliverPcm cuts the result into downstream buffers. They share
 * next_, the running time of the next sample, which ResetStream clears so that the following frame
 * sets it anew.
 */
#include "externals/lav/audio/c_lav_audio_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "externals/lav/lav_media_types.h"
#include "platform/graph/c_mem_allocator.h"
#include "platform/graph/c_transform_input_pin.h"
#include "platform/graph/c_transform_output_pin.h"

namespace {

constexpr long kBuffers = 8;
// A stream with more channels is mixed down to this many, since OnInputType clamps the output's
// count.
constexpr int kMostChannels = 8;
// The source's times are followed only when they leave the running count by more than this.
constexpr REFERENCE_TIME kResync = 40 * MILLISECONDS;

}  // namespace

CLavAudioDecoder::CLavAudioDecoder(IUnknown* outer)
    : CLavDecoderFilter(L"LAV Audio Decoder", outer, CLSID_LAVAudio, MEDIATYPE_Audio) {}

CLavAudioDecoder::~CLavAudioDecoder() {
    // A layout with a custom channel map owns heap memory, so both are released explicitly.
    av_channel_layout_uninit(&layout_);
    av_channel_layout_uninit(&inLayout_);
}

HRESULT CLavAudioDecoder::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    return CreateObject(outer, iid, out, [outer] { return new CLavAudioDecoder(outer); });
}

bool CLavAudioDecoder::Takes(const AVCodecParameters& params) {
    return params.sample_rate > 0 && params.ch_layout.nb_channels > 0;
}

HRESULT CLavAudioDecoder::GetMediaType(int position, CMediaType* mt) {
    if (position < 0) {
        return E_INVALIDARG;
    }
    if (!Params() || !InputPin()->IsConnected()) {
        return E_UNEXPECTED;
    }
    // Six channels give the extensible type at 0, the plain one at 1 and the end at 2; stereo
    // gives the plain type at 0 and the end at 1.
    if (position > (channels_ > 2 ? 1 : 0)) {
        return VFW_S_NO_MORE_ITEMS;
    }
    // Only a layout in native order holds a mask; in a custom one the same union holds a pointer.
    uint64_t mask = layout_.order == AV_CHANNEL_ORDER_NATIVE ? layout_.u.mask : 0;
    *mt = PcmMediaType(rate_, channels_, 16, mask, channels_ > 2 && position == 0);
    return S_OK;
}

HRESULT CLavAudioDecoder::CheckTransform(const CMediaType* in, const CMediaType* out) {
    if (!in || !out || CheckInputType(in) != S_OK || out->majortype != MEDIATYPE_Audio ||
        out->subtype != MEDIASUBTYPE_PCM || out->formattype != FORMAT_WaveFormatEx ||
        !out->pbFormat || out->cbFormat < sizeof(WAVEFORMATEX)) {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(out->pbFormat);
    bool pcm = wave->wFormatTag == WAVE_FORMAT_PCM;
    // The size is tested before SubFormat is read, because that field lies beyond a plain
    // WAVEFORMATEX.
    if (wave->wFormatTag == WAVE_FORMAT_EXTENSIBLE &&
        out->cbFormat >= sizeof(WAVEFORMATEXTENSIBLE)) {
        pcm = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(wave)->SubFormat ==
              KSDATAFORMAT_SUBTYPE_PCM;
    }
    bool matches = wave->wBitsPerSample == 16 && wave->nChannels == channels_ &&
                   wave->nSamplesPerSec == static_cast<DWORD>(rate_) &&
                   wave->nBlockAlign == channels_ * 2;
    return pcm && matches ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CLavAudioDecoder::OnInputType(const CMediaType&, const AVCodecParameters& params) {
    rate_ = params.sample_rate;
    channels_ = std::clamp(params.ch_layout.nb_channels, 1, kMostChannels);
    av_channel_layout_uninit(&layout_);
    // The stream's layout is kept only if it is native and its count survived the clamp. Ten
    // channels clamp to 8, the counts differ, and the default layout for eight is used.
    if (params.ch_layout.order != AV_CHANNEL_ORDER_NATIVE ||
        params.ch_layout.nb_channels != channels_ ||
        av_channel_layout_copy(&layout_, &params.ch_layout) < 0) {
        av_channel_layout_default(&layout_, channels_);
    }
    return S_OK;
}

HRESULT CLavAudioDecoder::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) {
    // A tenth of a second a buffer.
    const long block = channels_ * 2;
    // At 48000 Hz stereo this is 4800 samples of 4 bytes, 19200 in all. For a rate under 10 the
    // division gives 0, and the maximum still leaves room for one sample.
    return RequestBuffers(allocator, props, kBuffers, std::max(block, rate_ / 10 * block));
}

void CLavAudioDecoder::ResetStream() {
    resampler_.reset();
    next_ = AV_NOPTS_VALUE;
    discontinuity_ = true;
}

void CLavAudioDecoder::ReleaseStream() { resampler_.reset(); }

void CLavAudioDecoder::OnDrained() {
    if (resampler_ && next_ != AV_NOPTS_VALUE) {
        // Null input makes swresample give out its delayed samples. The context is dropped
        // afterwards, so a later frame starts with a new one.
        Convert(nullptr, 0);
    }
    resampler_.reset();
}

bool CLavAudioDecoder::Jumps(const AVFrame& frame) const {
    const REFERENCE_TIME pts = frame.best_effort_timestamp;
    // A frame without a time never jumps: its samples run on from the count.
    return next_ != AV_NOPTS_VALUE && pts != AV_NOPTS_VALUE && std::llabs(pts - next_) > kResync;
}

HRESULT CLavAudioDecoder::DeliverFrame(AVFrame* frame) {
    if (frame->nb_samples <= 0 || frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0) {
        return S_OK;
    }
    if (next_ == AV_NOPTS_VALUE || Jumps(*frame)) {
        // A start, or a jump in the source: what the resampler held belongs to the old times.
        resampler_.reset();
        const REFERENCE_TIME pts = frame->best_effort_timestamp;
        next_ = pts != AV_NOPTS_VALUE ? pts : 0;
    }
    // Only the input side is compared. A change midway replaces the resampler but leaves next_ and
    // the output format alone, so the connected type still holds.
    if (!resampler_ || frame->format != inFormat_ || frame->sample_rate != inRate_ ||
        av_channel_layout_compare(&frame->ch_layout, &inLayout_) != 0) {
        SwrContext* made = nullptr;
        int result = swr_alloc_set_opts2(
            &made, &layout_, AV_SAMPLE_FMT_S16, rate_, &frame->ch_layout,
            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        if (result >= 0) {
            result = swr_init(made);
        }
        if (result < 0) {
            // Nothing owns the context until resampler_ takes it below, so it is freed by hand
            // here.
            swr_free(&made);
            return StreamError(E_FAIL,
                               "swresample cannot convert the sound: " + AvErrorText(result));
        }
        resampler_.reset(made);
        inFormat_ = frame->format;
        inRate_ = frame->sample_rate;
        av_channel_layout_uninit(&inLayout_);
        av_channel_layout_copy(&inLayout_, &frame->ch_layout);
    }
    // extended_data reaches every plane, where data stops at eight, too few for planar sound with
    // more channels.
    return Convert(frame->extended_data, frame->nb_samples);
}

HRESULT CLavAudioDecoder::Convert(const uint8_t* const* input, int count) {
    // An upper bound that includes samples held from earlier input; the real count comes from
    // swr_convert.
    int most = swr_get_out_samples(resampler_.get(), count);
    if (most < 0) {
        return StreamError(E_FAIL, "swresample cannot convert the sound: " + AvErrorText(most));
    }
    if (most == 0) {
        return S_OK;
    }
    const std::size_t block = static_cast<std::size_t>(channels_) * 2;
    // swresample writes no further than the count it is given.
    pcm_.resize(static_cast<std::size_t>(most) * block);
    uint8_t* out = pcm_.data();
    int got = swr_convert(resampler_.get(), &out, most, const_cast<const uint8_t**>(input), count);
    if (got < 0) {
        return StreamError(E_FAIL, "swresample cannot convert the sound: " + AvErrorText(got));
    }
    if (got == 0) {
        return S_OK;
    }
    std::size_t skip = 0;
    // With next_ at -100000 (10 ms) and 48000 Hz, 480 samples are due to go. Of 1024 converted,
    // 544 are delivered from time 0; of 256, none are, and next_ rises to -46667 for the following
    // frame.
    if (next_ < 0) {
        // Before the segment's start: cut off.
        skip = std::min<std::size_t>(static_cast<std::size_t>(av_rescale(-next_, rate_, UNITS)),
                                     static_cast<std::size_t>(got));
        next_ += av_rescale(static_cast<int64_t>(skip), UNITS, rate_);
    }
    return DeliverPcm(pcm_.data() + skip * block, (static_cast<std::size_t>(got) - skip) * block);
}

HRESULT CLavAudioDecoder::DeliverPcm(const BYTE* data, std::size_t bytes) {
    const std::size_t block = static_cast<std::size_t>(channels_) * 2;
    while (bytes >= block) {
        IMediaSample* out = nullptr;
        HRESULT hr = OutputPin()->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
        if (FAILED(hr)) {
            return hr;
        }
        BYTE* target = nullptr;
        // Rounded down to whole samples across all channels: 19202 bytes with a 4-byte block give
        // 19200.
        std::size_t room = static_cast<std::size_t>(std::max(0L, out->GetSize())) / block * block;
        if (FAILED(out->GetPointer(&target)) || room == 0) {
            out->Release();
            return StreamError(E_FAIL, "the buffers downstream are smaller than one sample");
        }
        std::size_t chunk = std::min(room, bytes / block * block);
        std::memcpy(target, data, chunk);
        out->SetActualDataLength(static_cast<long>(chunk));
        REFERENCE_TIME start = next_;
        // 1024 samples at 48000 Hz last 213333 units. The stop becomes the next start, so
        // consecutive buffers meet without a gap.
        REFERENCE_TIME stop = start + av_rescale(static_cast<int64_t>(chunk / block), UNITS, rate_);
        out->SetTime(&start, &stop);
        out->SetSyncPoint(TRUE);
        out->SetDiscontinuity(discontinuity_ ? TRUE : FALSE);
        discontinuity_ = false;
        next_ = stop;
        hr = OutputPin()->Deliver(out);
        out->Release();
        if (FAILED(hr)) {
            return hr;
        }
        data += chunk;
        bytes -= chunk;
    }
    return S_OK;
}
