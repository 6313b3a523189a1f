#include "platform/graph_runtime/c_audio_renderer.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "platform/graph_runtime/c_system_clock.h"

namespace {

// How far the clock moves towards the heard position per buffer written: small steps, so that
// the video following the clock never jumps...
constexpr REFERENCE_TIME kSlewStep = 2 * MILLISECONDS;
// ...unless it is this far off (the server starts late, a buffer ran dry): then it is set at once;
// a clock set back holds still until it is right again.
constexpr REFERENCE_TIME kResyncError = 200 * MILLISECONDS;
// A sample that starts later than the sound written ends by no more than this follows on at once:
// containers round their times and decoders jitter, and silence that short only breaks the sound
// up. The clock's slew takes up the difference; gaps that add up are filled once they pass it.
constexpr REFERENCE_TIME kLongestClosedGap = 40 * MILLISECONDS;

// Whole frames of the format in a stretch of time, in two parts so that no length overflows.
std::size_t BytesOf(REFERENCE_TIME duration, const WAVEFORMATEX& wave) {
    auto frames = static_cast<std::size_t>(duration / UNITS) * wave.nSamplesPerSec +
                  static_cast<std::size_t>(duration % UNITS * wave.nSamplesPerSec / UNITS);
    return frames * wave.nBlockAlign;
}

REFERENCE_TIME DurationOf(std::size_t bytes, const WAVEFORMATEX& wave) {
    return static_cast<REFERENCE_TIME>(bytes / wave.nBlockAlign) * UNITS / wave.nSamplesPerSec;
}

}  // namespace

CAudioRenderer::CAudioRenderer(const wchar_t* name, IUnknown* outer)
    : CBaseRenderer(name, outer, CLSID_DSoundRender) {}

CAudioRenderer::~CAudioRenderer() = default;

HRESULT CAudioRenderer::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    return CreateObject(outer, iid, out,
                        [outer] { return new CAudioRenderer(L"Audio Renderer", outer); });
}

HRESULT CAudioRenderer::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IBasicAudio) {
        return GetInterface(static_cast<IBasicAudio*>(this), out);
    }
    if (iid == IID_IReferenceClock) {
        return GetInterface(static_cast<IReferenceClock*>(this), out);
    }
    return CBaseRenderer::NonDelegatingQueryInterface(iid, out);
}

HRESULT CAudioRenderer::CheckMediaType(const CMediaType* mt) {
    if (!mt || mt->majortype != MEDIATYPE_Audio || mt->subtype != MEDIASUBTYPE_PCM ||
        mt->formattype != FORMAT_WaveFormatEx || !mt->pbFormat ||
        mt->cbFormat < sizeof(WAVEFORMATEX)) {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat);
    bool pcm = wave->wFormatTag == WAVE_FORMAT_PCM;
    if (wave->wFormatTag == WAVE_FORMAT_EXTENSIBLE && wave->cbSize >= 22 &&
        mt->cbFormat >= sizeof(WAVEFORMATEXTENSIBLE)) {
        pcm = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(wave)->SubFormat ==
              KSDATAFORMAT_SUBTYPE_PCM;
    }
    bool bits = wave->wBitsPerSample == 8 || wave->wBitsPerSample == 16 ||
                wave->wBitsPerSample == 24 || wave->wBitsPerSample == 32;
    if (!pcm || !bits || wave->nChannels < 1 || wave->nChannels > 8 ||
        wave->nSamplesPerSec < 1000 || wave->nSamplesPerSec > 384000 ||
        wave->nBlockAlign != wave->nChannels * wave->wBitsPerSample / 8) {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    return S_OK;
}

HRESULT CAudioRenderer::SetMediaType(const CMediaType* mt) {
    // The whole block up to the extensible part: the output reads the channel mask and subformat.
    assert(StateLock()->HeldByThisThread());
    WAVEFORMATEXTENSIBLE format{};
    std::memcpy(&format, mt->pbFormat, std::min<std::size_t>(mt->cbFormat, sizeof format));
    if (std::memcmp(&format, &format_, sizeof format) != 0) {
        formatChanged_ = true;
    }
    format_ = format;
    return S_OK;
}

std::shared_ptr<AudioOutput> CAudioRenderer::Output() {
    std::lock_guard lock(outputMutex_);
    return output_;
}

void CAudioRenderer::OnStartStreaming() {
    assert(StateLock()->HeldByThisThread());
    std::shared_ptr<AudioOutput> output = Output();
    if (formatChanged_ || !output) {
        {
            std::lock_guard lock(outputMutex_);
            output_.reset();
        }
        output = OpenAudioOutput(format_.Format);
        formatChanged_ = false;
        std::lock_guard lock(outputMutex_);
        output_ = output;
    }
    output->SetVolume(volume_);
}

REFERENCE_TIME CAudioRenderer::RenderAhead() {
    std::shared_ptr<AudioOutput> output = Output();
    return output ? output->Lead() : 0;
}

void CAudioRenderer::OnRunning(bool running) {
    if (std::shared_ptr<AudioOutput> output = Output()) {
        output->SetPlaying(running);
    }
}

void CAudioRenderer::OnInterrupt() {
    if (std::shared_ptr<AudioOutput> output = Output()) {
        output->Interrupt();
    }
}

void CAudioRenderer::OnResume() {
    if (std::shared_ptr<AudioOutput> output = Output()) {
        output->Resume();
    }
}

void CAudioRenderer::OnFlush() {
    if (std::shared_ptr<AudioOutput> output = Output()) {
        output->Flush();
    }
}

void CAudioRenderer::OnSegmentStart() {
    // A segment's first sample comes once the graph runs when its source could not give it
    // before (a stream that starts further on than the source reads ahead): the output played
    // nothing until now, so the silence before the sample counts from here.
    writtenEnd_ = std::max<REFERENCE_TIME>(0, StreamTimeNow());
}

void CAudioRenderer::ChangeFormat(IMediaSample* sample) {
    AM_MEDIA_TYPE* changed = nullptr;
    if (sample->GetMediaType(&changed) != S_OK || !changed) {
        return;
    }
    CMediaType type(*changed);
    DeleteMediaType(changed);
    if (CheckMediaType(&type) != S_OK) {
        return;
    }
    InputPin()->CBasePin::SetMediaType(&type);
    std::shared_ptr<AudioOutput> output = OpenAudioOutput(
        *reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat));
    output->SetVolume(volume_);
    output->SetPlaying(State() == State_Running);
    std::lock_guard lock(outputMutex_);
    output_ = output;
}

HRESULT CAudioRenderer::DoRenderSample(IMediaSample* sample) {
    ChangeFormat(sample);
    std::shared_ptr<AudioOutput> output = Output();
    BYTE* data = nullptr;
    heardAt_ = -1;
    if (!output || FAILED(sample->GetPointer(&data)) || !data) {
        return S_OK;
    }
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    bool timed = sample->GetTime(&start, &stop) == S_OK;
    long length = std::clamp(sample->GetActualDataLength(), 0L, sample->GetSize());
    const auto& wave = *reinterpret_cast<const WAVEFORMATEX*>(
        InputPin()->CurrentMediaType().pbFormat);
    if (length <= 0 || (timed && !WriteSilenceUntil(*output, wave, start)) ||
        !output->Write(data, static_cast<std::size_t>(length))) {
        return S_OK;
    }
    writtenEnd_ += DurationOf(static_cast<std::size_t>(length), wave);
    REFERENCE_TIME now = StreamTimeNow();
    REFERENCE_TIME latency = 0;
    if (!timed || now < 0) {
        return S_OK;
    }
    if (output->Latency(&latency)) {
        heardAt_ = now + latency - (stop - start);
        FollowOutput(stop, latency);
        return S_OK;
    }
    // The silent output plays each piece at its time, or at once when it came late.
    heardAt_ = std::max(now, start);
    return S_OK;
}

bool CAudioRenderer::WriteSilenceUntil(AudioOutput& output, const WAVEFORMATEX& wave,
                                       REFERENCE_TIME start) {
    if (start < writtenEnd_) {
        // Sound that goes back in time follows on; the clock follows its times as ever.
        writtenEnd_ = start;
        return true;
    }
    if (start - writtenEnd_ <= kLongestClosedGap) {
        return true;
    }
    std::size_t bytes = BytesOf(start - writtenEnd_, wave);
    writtenEnd_ = start;
    return output.WriteSilence(bytes);
}

void CAudioRenderer::FollowOutput(REFERENCE_TIME writtenUpTo, REFERENCE_TIME latency) {
    REFERENCE_TIME heard = StreamStart() + writtenUpTo - latency;
    REFERENCE_TIME error = heard - (SteadyClockTime() + offset_);
    offset_ += std::llabs(error) > kResyncError ? error : std::clamp(error, -kSlewStep, kSlewStep);
}

HRESULT CAudioRenderer::put_Volume(long volume) {
    if (volume < -10000 || volume > 0) {
        return E_INVALIDARG;
    }
    volume_ = volume;
    if (std::shared_ptr<AudioOutput> output = Output()) {
        output->SetVolume(volume);
    }
    return S_OK;
}

HRESULT CAudioRenderer::get_Volume(long* volume) {
    if (!volume) {
        return E_POINTER;
    }
    *volume = volume_;
    return S_OK;
}

HRESULT CAudioRenderer::put_Balance(long balance) { return balance == 0 ? S_OK : E_NOTIMPL; }

HRESULT CAudioRenderer::get_Balance(long* balance) {
    if (!balance) {
        return E_POINTER;
    }
    *balance = 0;
    return S_OK;
}

HRESULT CAudioRenderer::GetTime(REFERENCE_TIME* time) {
    if (!time) {
        return E_POINTER;
    }
    REFERENCE_TIME now = SteadyClockTime() + offset_;
    REFERENCE_TIME last = lastTime_;
    while (now > last && !lastTime_.compare_exchange_weak(last, now)) {
    }
    *time = std::max(now, last);
    return S_OK;
}
