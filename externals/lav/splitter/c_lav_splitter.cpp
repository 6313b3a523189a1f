/*
 * Turns a media file, or the bytes an upstream filter supplies, into packets on output pins.
 * Opening builds a demuxer and a pin for each stream that can be passed on; starting launches one
 * demux thread. That thread reads a packet, lets a clock settle its time and puts it in its
 * stream's queue, from which NextPacket takes it. Opening, seeking and state changes hold lock_,
 * the queues and their flags are guarded by queueMutex_, and changes to the pin list also take
 * pinsLock_. A run number keeps a late thread of an earlier start out of the present one.
 */
#include "externals/lav/splitter/c_lav_splitter.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <new>

#include "app/read_retries.h"
#include "app/text_convert.h"
#include "externals/lav/lav_log.h"
#include "externals/lav/lav_media_types.h"
#include "externals/lav/splitter/c_lav_splitter_input_pin.h"
#include "externals/lav/splitter/c_lav_splitter_output_pin.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/source_file.h"
#include "platform/regular_file.h"

namespace {

// A queue holds the demuxer back from this size on (while the other queues have packets)...
constexpr std::size_t kFullPackets = 256;
// 16 MiB. Reaching either this or the packet count makes a queue full.
constexpr std::size_t kFullBytes = 16u << 20;
// ...and all of them at what the clock reads ahead at most, however the streams are stored: a
// stream that starts late, or is stored far from the others, costs no more than that.
constexpr std::size_t kMostPackets = ClockReadAhead::kPackets;
constexpr auto kMostBytes = static_cast<std::size_t>(ClockReadAhead::kBytes);
// Without pictures, a place to start from every this often.
constexpr REFERENCE_TIME kSoundPlaces = UNITS / 2;

// Info reports these groups. Audio pins are not selectable, so they have no group here.
constexpr long kVideoGroup = 0;
constexpr long kSubtitleGroup = 2;

std::wstring KindName(AVMediaType type) {
    switch (type) {
    case AVMEDIA_TYPE_VIDEO: return L"Video";
    case AVMEDIA_TYPE_AUDIO: return L"Audio";
    case AVMEDIA_TYPE_SUBTITLE: return L"Subtitle";
    default: return L"Data";
    }
}

}  // namespace

// The source form opens its file through Load and has no input pin; the other form gets an input
// pin, and its data comes through OpenReader.
CLavSplitter::CLavSplitter(IUnknown* outer, bool source)
    : CBaseFilter(source ? L"LAV Splitter Source" : L"LAV Splitter", outer, &lock_,
                  source ? CLSID_LAVSplitterSource : CLSID_LAVSplitter),
      source_(source) {
    if (!source_) {
        input_ = std::make_unique<CLavSplitterInputPin>(this, &lock_);
    }
}

// The order matters: both kinds of thread must have ended before the pins and the demuxer they use
// go, and the descriptor is closed last because the demuxer's read function uses it.
CLavSplitter::~CLavSplitter() {
    StopStreaming();
    JoinDemuxing();
    outputs_.clear();
    retired_.clear();
    input_.reset();
    demuxer_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

HRESULT CLavSplitter::CreateSource(IUnknown* outer, REFIID iid, void** out) {
    return CreateObject(outer, iid, out, [outer] { return new CLavSplitter(outer, true); });
}

HRESULT CLavSplitter::CreateSplitter(IUnknown* outer, REFIID iid, void** out) {
    return CreateObject(outer, iid, out, [outer] { return new CLavSplitter(outer, false); });
}

HRESULT CLavSplitter::NonDelegatingQueryInterface(REFIID iid, void** out) {
    // The splitter form denies this interface, as Load would refuse it anyway.
    if (iid == IID_IFileSourceFilter && source_) {
        return GetInterface(static_cast<IFileSourceFilter*>(this), out);
    }
    if (iid == IID_IAMStreamSelect) {
        return GetInterface(static_cast<IAMStreamSelect*>(this), out);
    }
    if (iid == IID_IAMExtendedSeeking) {
        return GetInterface(static_cast<IAMExtendedSeeking*>(this), out);
    }
    return CBaseFilter::NonDelegatingQueryInterface(iid, out);
}

// Takes pinsLock_ and not lock_, so counting or listing pins does not wait for a seek or stop that
// holds lock_ while it joins threads.
int CLavSplitter::GetPinCount() {
    CAutoLock lock(&pinsLock_);
    return static_cast<int>(outputs_.size()) + (input_ ? 1 : 0);
}

// The input pin, where there is one, is number 0 and shifts the outputs by one: GetPin(3) is then
// outputs_[2]. A number out of range gives null.
CBasePin* CLavSplitter::GetPin(int n) {
    CAutoLock lock(&pinsLock_);
    if (input_) {
        if (n == 0) {
            return input_.get();
        }
        --n;
    }
    return n >= 0 && n < static_cast<int>(outputs_.size())
               ? outputs_[static_cast<std::size_t>(n)].get()
               : nullptr;
}

// Opens one file in the filter's life: a second call after a success is refused. A failed open
// closes the descriptor again and leaves no demuxer, so another file can be tried.
HRESULT CLavSplitter::Load(LPCWSTR file, const AM_MEDIA_TYPE*) {
    if (!file) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    if (demuxer_ || !source_) {
        return E_UNEXPECTED;
    }
    const int fd = OpenRegularFileForReading(file);
    if (fd < 0) {
        return SourceFileOpenFailure(errno);
    }
    const int64_t size = ::lseek(fd, 0, SEEK_END);
    fd_ = fd;
    // pread takes its own position, so the seek to the end above does not disturb it. A read
    // broken off by a signal is repeated; at the end of the file the result is 0.
    const LavReadAt read = [fd](int64_t position, uint8_t* buffer, int count) {
        for (;;) {
            ssize_t n = ::pread(fd, buffer, static_cast<size_t>(count), position);
            if (n >= 0) {
                return static_cast<int>(n);
            }
            if (errno != EINTR) {
                return AVERROR(errno);
            }
        }
    };
    const std::string name = WideToUtf8(file);
    HRESULT hr = OpenDemuxer(name, size, read);
    if (FAILED(hr)) {
        ::close(fd_);
        fd_ = -1;
        return hr;
    }
    file_.Set(file);
    return S_OK;
}

// Not under lock_: a decoder connecting to one of our pins asks while holding its own lock.
HRESULT CLavSplitter::GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* mt) { return file_.Answer(file, mt); }

// The counterpart of Load for the form with an input pin. A stream of unknown or zero length is
// refused, since the read function below needs the total to find the end.
HRESULT CLavSplitter::OpenReader(IAsyncReader* reader, const std::string& file) {
    CAutoLock lock(&lock_);
    if (demuxer_) {
        return E_UNEXPECTED;
    }
    LONGLONG total = 0;
    LONGLONG available = 0;
    if (FAILED(reader->Length(&total, &available)) || total <= 0) {
        return VFW_E_CANNOT_CONNECT;
    }
    // The read function holds this reference too, so the reader lives at least as long as the
    // demuxer that calls it.
    ComPtr<IAsyncReader> source(reader);
    HRESULT hr = OpenDemuxer(file.empty() ? "stream" : file, total,
                             [source, total](int64_t position, uint8_t* buffer, int size) {
                                 // Cuts a request at the end of the stream: with a total of 1000,
                                 // a request for 256 bytes at 900 asks for 100, and one at 1000 or
                                 // beyond returns 0 without a call to the reader.
                                 int wanted = static_cast<int>(std::min<int64_t>(
                                     size, std::max<int64_t>(0, total - position)));
                                 if (wanted <= 0) {
                                     return 0;
                                 }
                                 HRESULT read = source->SyncRead(position, wanted, buffer);
                                 return FAILED(read) ? AVERROR(EIO) : wanted;
                             });
    if (FAILED(hr)) {
        return VFW_E_CANNOT_CONNECT;
    }
    reader_ = source;
    return S_OK;
}

// Undoes OpenReader so that another stream can be opened. The threads end first, because they use
// the pins, the timeline and the demuxer that are dropped below.
void CLavSplitter::CloseReader() {
    CAutoLock lock(&lock_);
    StopStreaming();
    JoinDemuxing();
    // The peers let go of our pins before the pins are put aside.
    for (auto& pin : outputs_) {
        ComPtr<IPin> peer;
        if (SUCCEEDED(pin->ConnectedTo(peer.Out()))) {
            peer->Disconnect();
            pin->DisconnectInternal();
        }
    }
    {
        CAutoLock pins(&pinsLock_);
        for (auto& pin : outputs_) {
            // Pins are set aside and not destroyed, so a pointer to one that is still held
            // elsewhere stays valid; the destructor clears them.
            retired_.push_back(std::move(pin));
        }
        outputs_.clear();
    }
    pinOfStream_.clear();
    clockStreams_.reset();
    timeline_.reset();
    demuxer_.reset();
    reader_.Reset();
    IncrementPinVersion();
}

// Shared by Load and OpenReader, which hold lock_. The demuxer is kept in a local until it has
// opened, so a failure leaves the members as they were.
HRESULT CLavSplitter::OpenDemuxer(const std::string& name, int64_t size, LavReadAt read) {
    auto demuxer = std::make_unique<LavDemuxer>();
    std::string error;
    if (!demuxer->Open(name, size, std::move(read), &error)) {
        LavLogError(kLavSplitter, {}, error);
        return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
    }
    demuxer_ = std::move(demuxer);
    clockStreams_ = std::make_unique<LavClockStreams>(*demuxer_->Format());
    timeline_.reset();
    // A timeline is learned just for a format whose clock can break and that can seek; elsewhere
    // timeline_ stays null and the demuxer's own times are used.
    if (LavClockSettings(*demuxer_->Format()).breaks && demuxer_->Seekable()) {
        timeline_ = std::make_unique<LavLearnedTimeline>();
    }
    size_ = size;
    subject_ = name;
    segmentStart_ = 0;
    // -1 stands for no stop: play to the end.
    segmentStop_ = -1;
    seekOnStart_ = false;
    seekedBy_.clear();
    MakePins();
    return S_OK;
}

// Makes the pins for the demuxer just opened. pinOfStream_ keeps one entry for each stream of the
// file, null where the stream gets no pin, so Queue can look a pin up by stream index.
void CLavSplitter::MakePins() {
    AVFormatContext* format = demuxer_->Format();
    pinOfStream_.assign(format->nb_streams, nullptr);
    // Counted before any pin is named, since the first of several streams must already get its
    // number: two audio streams become "Audio 1" and "Audio 2", a single one plain "Audio".
    int counts[AVMEDIA_TYPE_NB] = {};
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVMediaType type = format->streams[i]->codecpar->codec_type;
        if (type >= 0 && type < AVMEDIA_TYPE_NB) {
            ++counts[type];
        }
    }
    int numbers[AVMEDIA_TYPE_NB] = {};
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        CMediaType type;
        if (!MakeLavMediaType(*stream, &type)) {
            continue;
        }
        std::vector<CMediaType> types;
        CMediaType pcm;
        if (MakePcmMediaType(*stream->codecpar, &pcm)) {
            types.push_back(pcm);
        }
        // Our own type goes in last, after the plain PCM one if there is any; Info depends on this
        // when it reports the last type.
        types.push_back(type);
        AVMediaType kind = stream->codecpar->codec_type;
        // "Audio", or "Audio 2 (eng)" when the file has several of the kind.
        std::wstring name = KindName(kind);
        if (counts[kind] > 1) {
            name += L" " + std::to_wstring(++numbers[kind]);
            if (const AVDictionaryEntry* language = av_dict_get(stream->metadata, "language",
                                                                nullptr, 0)) {
                name += L" (" + Utf8ToWide(language->value).substr(0, 16) + L")";
            }
        }
        LavPinStream info;
        info.index = static_cast<int>(i);
        info.kind = kind;
        info.timeBase = stream->time_base;
        info.width = stream->codecpar->width;
        info.height = stream->codecpar->height;
        auto pin = std::make_unique<CLavSplitterOutputPin>(this, &lock_, name, info,
                                                           std::move(types));
        pinOfStream_[i] = pin.get();
        // The first subtitle stream is the selected one until Enable picks another.
        if (kind == AVMEDIA_TYPE_SUBTITLE && selectedSubtitle_ < 0) {
            selectedSubtitle_ = static_cast<int>(i);
        }
        // Held just for the insertion, as GetPin and GetPinCount may be called from other threads
        // meanwhile.
        CAutoLock pins(&pinsLock_);
        outputs_.push_back(std::move(pin));
    }
    IncrementPinVersion();
}

bool CLavSplitter::CanSeek() { return demuxer_ && demuxer_->Seekable(); }

REFERENCE_TIME CLavSplitter::Duration() {
    if (!demuxer_) {
        return -1;
    }
    // A joined recording lasts its parts together once play has learned them; the demuxer knows
    // its times only.
    return timeline_ ? timeline_->Length(demuxer_->Duration()) : demuxer_->Duration();
}

// Streaming starts on the way from stopped to paused; a pause while running leaves the threads as
// they are. The base class goes first, so nothing is started when it fails.
HRESULT CLavSplitter::Pause() {
    CAutoLock lock(&lock_);
    bool starting = m_State == State_Stopped;
    HRESULT hr = CBaseFilter::Pause();
    if (SUCCEEDED(hr) && starting) {
        StartStreaming(seekOnStart_);
    }
    return hr;
}

// Ends the pins' threads but does not wait for the demux thread, which may be held by a slow read.
// That one leaves when it next checks its run, and is joined by the next start, CloseReader or the
// destructor.
HRESULT CLavSplitter::Stop() {
    CAutoLock lock(&lock_);
    {
        // Waiting threads end first; then the allocators' decommit frees one blocked for a buffer.
        std::lock_guard queue(queueMutex_);
        stopping_ = true;
        queueChanged_.notify_all();
    }
    HRESULT hr = CBaseFilter::Stop();
    StopStreaming();
    return hr;
}

// Moves the segment for all pins at once, whichever pin asks. While stopped, the segment is just
// remembered; otherwise the streams are flushed and started again.
HRESULT CLavSplitter::SeekTo(const CLavSplitterOutputPin* caller, REFERENCE_TIME start,
                             REFERENCE_TIME stop) {
    CAutoLock lock(&lock_);
    if (!demuxer_) {
        return VFW_E_NOT_CONNECTED;
    }
    REFERENCE_TIME duration = Duration();
    // With a duration of 60 s, a start of 70 s becomes 60 s and a stop of 80 s becomes -1. With an
    // unknown duration, start is just kept from going below 0 and any stop is dropped.
    start = std::max<REFERENCE_TIME>(0, duration > 0 ? std::min(start, duration) : start);
    stop = stop >= 0 && stop < duration ? stop : -1;
    // One seek of the graph reaches every connected pin (through each renderer and each input of
    // a switcher): the first restarts the streams, the others ask for what is already under way.
    // A pin that asks again for the same segment starts a new seek.
    if (start == segmentStart_ && stop == segmentStop_ && !seekedBy_.empty() &&
        std::find(seekedBy_.begin(), seekedBy_.end(), caller) == seekedBy_.end()) {
        // Pins A and B both asked for 10 s: A restarted the streams, and B ends up here. If A then
        // asks for 10 s again, it is found in the list and restarts them.
        seekedBy_.push_back(caller);
        return S_OK;
    }
    seekedBy_.assign(1, caller);
    segmentStart_ = start;
    segmentStop_ = stop;
    if (m_State == State_Stopped) {
        // Pause hands this to StartStreaming, which then seeks to the segment remembered above.
        seekOnStart_ = true;
        return S_OK;
    }
    std::vector<CLavSplitterOutputPin*> pins = StreamingPins();
    // Flushing comes before the join: a pin's thread blocked in a delivery downstream is let go by
    // it, and StopStreaming would otherwise wait on that thread.
    for (CLavSplitterOutputPin* pin : pins) {
        pin->DeliverBeginFlush();
    }
    StopStreaming();
    // The flush ends after the old threads are gone, so no packet from before the seek can follow
    // it.
    for (CLavSplitterOutputPin* pin : pins) {
        pin->DeliverEndFlush();
    }
    StartStreaming(true);
    return S_OK;
}

std::vector<CLavSplitterOutputPin*> CLavSplitter::StreamingPins() {
    std::vector<CLavSplitterOutputPin*> pins;
    for (auto& pin : outputs_) {
        if (pin->IsConnected()) {
            pins.push_back(pin.get());
        }
    }
    return pins;
}

// Starts a run under lock_: chooses where to read from, resets the queues, starts the connected
// pins and then the demux thread. An empty from means reading on from where opening left the
// demuxer.
void CLavSplitter::StartStreaming(bool seek) {
    if (!demuxer_) {
        return;
    }
    std::optional<LavReadFrom> from;
    if (seek) {
        from = timeline_ ? timeline_->From(segmentStart_, size_)
                         : LavReadFrom{.way = LavReadFrom::Way::ByTime, .time = segmentStart_};
    } else if (timeline_) {
        // On from the opening, which read from the file's start: what it places is learned.
        from = LavReadFrom{.way = LavReadFrom::Way::ByPosition, .position = -1, .learns = true};
    }
    // After this run the demuxer no longer stands where opening left it, so the next start must
    // seek even if the segment has not changed.
    seekOnStart_ = true;
    std::vector<CLavSplitterOutputPin*> pins = StreamingPins();
    unsigned run = 0;
    {
        std::lock_guard queue(queueMutex_);
        // The new number is what ends an older demux thread that is still in a read: stopping_
        // turns false again just below and would no longer tell it.
        run = ++run_;
        stopping_ = false;
        failure_ = S_OK;
        failureReported_ = false;
        for (auto& pin : outputs_) {
            pin->queue.clear();
            pin->queuedBytes = 0;
            pin->ended = false;
            pin->started = false;
            // An unconnected pin counts as finished, so its packets are dropped and its empty
            // queue does not count as a stream still waiting for data in MustWait.
            pin->finished = !pin->IsConnected();
        }
    }
    for (CLavSplitterOutputPin* pin : pins) {
        pin->Start(segmentStart_, segmentStop_);
    }
    // The thread before may still be held by a read: the new one waits for it, not the caller.
    demuxThread_ = std::thread([this, run, from, before = std::move(demuxThread_)]() mutable {
        if (before.joinable()) {
            before.join();
        }
        // The earlier thread has been joined by now, so two threads do not read from demuxer_ at
        // once.
        DemuxLoop(run, from);
    });
}

// Wakes the waiting threads, joins those of the pins and empties the queues. The demux thread may
// outlive this call.
void CLavSplitter::StopStreaming() {
    {
        std::lock_guard queue(queueMutex_);
        stopping_ = true;
        queueChanged_.notify_all();
    }
    for (auto& pin : outputs_) {
        pin->Join();
    }
    // Emptied after the joins. The demux thread cannot refill them, as Queue checks under this
    // same mutex whether its run is over.
    std::lock_guard queue(queueMutex_);
    for (auto& pin : outputs_) {
        pin->queue.clear();
        pin->queuedBytes = 0;
    }
}

// Call StopStreaming first; without it the demux thread would go on until the file is read, and
// this would wait for it.
void CLavSplitter::JoinDemuxing() {
    if (demuxThread_.joinable()) {
        demuxThread_.join();
    }
}

bool CLavSplitter::Stopping() {
    std::lock_guard queue(queueMutex_);
    return stopping_;
}

// Whether all queues together have reached the overall bound. The caller holds queueMutex_.
bool CLavSplitter::Full() const {
    std::size_t bytes = 0;
    std::size_t packets = 0;
    for (const auto& pin : outputs_) {
        bytes += pin->queuedBytes;
        packets += pin->queue.size();
    }
    return bytes >= kMostBytes || packets >= kMostPackets;
}

// Whether the demuxer must pause before adding to this pin; the caller holds queueMutex_. With 256
// video packets queued and the audio queue empty, reading goes on, because the next audio packet
// may lie further on in the file. Once audio has a packet, video waits. The overall bound holds in
// either case.
bool CLavSplitter::MustWait(const CLavSplitterOutputPin* pin) const {
    if (Full()) {
        return true;
    }
    bool othersHavePackets = true;
    for (const auto& other : outputs_) {
        if (other.get() != pin && !other->finished && !other->ended && other->queue.empty()) {
            othersHavePackets = false;
        }
    }
    bool full = pin->queue.size() >= kFullPackets || pin->queuedBytes >= kFullBytes;
    return full && othersHavePackets;
}

// Changes the base class's answer in one case: paused, with the overall bound reached and a stream
// still without its first packet. VFW_S_CANT_CUE keeps the graph from waiting for a first sample
// that cannot come while paused.
HRESULT CLavSplitter::GetState(DWORD msTimeout, FILTER_STATE* state) {
    HRESULT hr = CBaseFilter::GetState(msTimeout, state);
    if (hr != S_OK || *state != State_Paused) {
        return hr;
    }
    std::lock_guard queue(queueMutex_);
    if (stopping_ || !Full()) {
        return hr;
    }
    // Reading ahead met its bound before a stream's first packet: that stream starts further on,
    // and its renderer gets it only once the graph runs and the others' packets are played.
    const bool aStreamToStart = std::any_of(outputs_.begin(), outputs_.end(), [](const auto& pin) {
        return !pin->finished && !pin->ended && !pin->started;
    });
    return aStreamToStart ? VFW_S_CANT_CUE : hr;
}

void CLavSplitter::DemuxLoop(unsigned run, std::optional<LavReadFrom> from) {
    // Nothing thrown may end the process: streaming ends with the failure.
    try {
        DemuxPackets(run, from);
    } catch (const std::exception& error) {
        RunFailed(run, std::string("reading stopped: ") + error.what());
    } catch (...) {
        RunFailed(run, "reading stopped");
    }
}

// For a caller that does not know its run number. A stop between the two locks is caught by
// RunFailed, which then logs the reason and does nothing more.
void CLavSplitter::StreamingFailed(const std::string& reason) {
    unsigned run = 0;
    {
        std::lock_guard queue(queueMutex_);
        run = run_;
    }
    RunFailed(run, reason);
}

void CLavSplitter::RunFailed(unsigned run, const std::string& reason) {
    LavLogError(kLavSplitter, subject_, reason);
    {
        std::lock_guard queue(queueMutex_);
        if (Over(run)) {
            // The streams it would end are stopped, or another streaming's.
            return;
        }
        FailLocked(E_UNEXPECTED);
    }
    // The failing thread may be the only one that would have told the graph.
    EndedNormally();
}

// The first failure is kept, and later ones do not replace it. The caller holds queueMutex_.
void CLavSplitter::FailLocked(HRESULT hr) {
    if (SUCCEEDED(failure_)) {
        failure_ = hr;
    }
    EndAllLocked();
}

// Ended pins still give out what they have queued: NextPacket looks at the queue before it reports
// the end. The caller holds queueMutex_.
void CLavSplitter::EndAllLocked() {
    for (auto& pin : outputs_) {
        pin->ended = true;
    }
    queueChanged_.notify_all();
}

// True if the run has had no failure. Otherwise false, and the first caller to get here also tells
// the graph, so several pins ending on one failure send a single event.
bool CLavSplitter::EndedNormally() {
    HRESULT failure = S_OK;
    {
        std::lock_guard queue(queueMutex_);
        if (SUCCEEDED(failure_)) {
            return true;
        }
        if (failureReported_) {
            return false;
        }
        failureReported_ = true;
        // Copied so that the graph is notified after the mutex is released.
        failure = failure_;
    }
    // Told once every packet read before the failure was delivered.
    NotifyEvent(EC_ERRORABORT, failure, 0);
    return false;
}

// The body of the demux thread. It goes to the place asked for, then reads until the end, a
// failure or a newer run. Each packet's times go to the clock while the packet waits in held; once
// the clock has placed it, handOut writes the times back, learns from them and queues it.
void CLavSplitter::DemuxPackets(unsigned run, std::optional<LavReadFrom> from) {
    AvPacketPtr packet(av_packet_alloc());
    if (!packet) {
        throw std::bad_alloc();
    }
    // Each run has a clock of its own, so no shift from an earlier reading position carries over.
    SourceClock clock(LavClockSettings(*demuxer_->Format()));
    const REFERENCE_TIME offset = demuxer_->StartOffset();
    bool learns = false;
    // With an estimated position: the media time the first timed packet read lands at.
    std::optional<REFERENCE_TIME> landing;
    if (from) {
        learns = timeline_ && from->learns;
        bool placed = true;
        switch (from->way) {
        case LavReadFrom::Way::ByTime: placed = demuxer_->Seek(from->time); break;
        case LavReadFrom::Way::ByPosition:
            // -1: on from the opening.
            placed = from->position < 0 || demuxer_->SeekToPosition(from->position);
            clock.Restart(from->shift);
            break;
        case LavReadFrom::Way::ByEstimate:
            placed = demuxer_->SeekToPosition(from->position);
            landing = from->time;
            break;
        }
        if (!placed) {
            // The demuxer's own search, on its own times, is what is left.
            learns = false;
            // Neither the estimate nor a shift belongs to the place this search finds, and nothing
            // is learned from here on.
            landing.reset();
            clock.Restart(0);
            demuxer_->Seek(from->time);
        }
    }
    // The packets the clock has not placed yet, in its order.
    std::deque<AvPacketPtr> held;
    REFERENCE_TIME lastSound = 0;
    bool soundMarked = false;
    // Passes on what the clock has placed; false when the run is over. Each Take belongs to the
    // front of held, because packets enter held and the clock together and in one order.
    const auto handOut = [&]() {
        while (clock.Ready()) {
            const ClockPlacement placement = clock.Take();
            AvPacketPtr next = std::move(held.front());
            held.pop_front();
            // Comes before Learn, which reads the placed times back from the packet.
            clockStreams_->Apply(placement, *next);
            if (learns && !placement.timeless) {
                Learn(*next, placement, clock.Breaks() > 0, offset, &lastSound, &soundMarked);
            }
            if (!Queue(run, std::move(next))) {
                return false;
            }
        }
        return true;
    };
    ReadRetries retries;
    bool anyRead = false;
    REFERENCE_TIME readTo = 0;
    for (;;) {
        {
            std::lock_guard queue(queueMutex_);
            if (Over(run)) {
                return;
            }
        }
        int result = demuxer_->Read(packet.get());
        // Once the retries give up, this result is handled below like other errors.
        if (result == AVERROR(EAGAIN) && retries.TryAgain(demuxer_->Position())) {
            continue;
        }
        if (result < 0) {
            // A demuxer that refuses the data further on (FFmpeg 5.1's Ogg demuxer so refuses a
            // chained link whose streams are not the first's) after it gave packets: what it gave
            // is kept as the whole file, as a conversion keeps it, and the log says where reading
            // stopped. A read that failed, or nothing read at all, fails the streams.
            const bool refused = result != AVERROR_EOF && result != AVERROR(ENOMEM) && anyRead &&
                                 !demuxer_->ReadFailed();
            if (refused) {
                char at[32];
                std::snprintf(at, sizeof at, "%.2f s", static_cast<double>(readTo) / UNITS);
                LavLogError(kLavSplitter, subject_,
                            std::string("reading stopped at ") + at + ": " + AvErrorText(result));
            } else if (result != AVERROR_EOF) {
                LavLogError(kLavSplitter, subject_, "reading stopped: " + AvErrorText(result));
            }
            // Every stream ends here, after what the clock still holds.
            clock.End();
            if (!handOut()) {
                return;
            }
            const bool ended = result == AVERROR_EOF || refused;
            if (ended && learns && clock.Reached()) {
                timeline_->Ended(*clock.Reached() - offset);
            }
            std::lock_guard queue(queueMutex_);
            // Checked again because handOut may have waited in Queue while the run was stopped;
            // the pins' flags then belong to another run.
            if (Over(run)) {
                return;
            }
            if (ended) {
                EndAllLocked();
            } else {
                FailLocked(E_FAIL);
            }
            return;
        }
        retries.PacketRead();
        anyRead = true;
        // Serves just the log message above, which says how far reading came.
        if (const std::optional<REFERENCE_TIME> end = clockStreams_->EndInStream(*packet)) {
            readTo = std::max(readTo, *end);
        }
        std::optional<ClockPacket> times = clockStreams_->Times(*packet);
        if (!times) {
            av_packet_unref(packet.get());
            continue;
        }
        if (landing) {
            const std::optional<int64_t> own = times->pts ? times->pts : times->dts;
            if (!own) {
                // Nothing before a time tells where the estimate lands.
                av_packet_unref(packet.get());
                continue;
            }
            // Makes the first timed packet fall on the estimate. For an estimate of 600 s, a start
            // offset of 1 s and an own time of 50 s, the shift is 551 s: the packet gets 601 s,
            // which is 600 s from the start.
            clock.Restart(*landing + offset - *own);
            landing.reset();
        }
        // The packet moves into one of its own, which leaves the reading packet blank for the next
        // Read. Without memory for it, this packet is dropped before it reaches held or the clock,
        // so the two stay in step.
        AvPacketPtr kept(av_packet_alloc());
        if (!kept) {
            av_packet_unref(packet.get());
            continue;
        }
        av_packet_move_ref(kept.get(), packet.get());
        held.push_back(std::move(kept));
        clock.Add(*times);
        if (!handOut()) {
            return;
        }
    }
}

// Tells the timeline how far a placed packet reaches and, if reading could start at it, where it
// lies in the file. Times are counted from the start offset.
void CLavSplitter::Learn(const AVPacket& packet, const ClockPlacement& placement, bool restarted,
                         REFERENCE_TIME offset, REFERENCE_TIME* lastSound, bool* soundMarked) {
    const std::optional<ClockPacket> placed = clockStreams_->Times(packet);
    if (!placed) {
        return;
    }
    const std::optional<int64_t> own = placed->pts ? placed->pts : placed->dts;
    if (!own) {
        return;
    }
    const REFERENCE_TIME time = *own - offset;
    // Done before the checks below, so a packet that is no place to start from still extends the
    // known length.
    timeline_->Reach(time + placed->duration, restarted);
    if (placement.wrongTime || packet.pos < 0) {
        return;
    }
    const int pictures = clockStreams_->Pictures();
    // With a picture stream, just its key frames are marked, as decoding cannot begin at other
    // pictures.
    if (pictures >= 0) {
        if (packet.stream_index != pictures || !(packet.flags & AV_PKT_FLAG_KEY)) {
            return;
        }
    } else {
        // soundMarked lets the first sound packet through at whatever time. After a mark at 0 s, a
        // packet at 0.3 s is passed over and one at 0.5 s is marked.
        if (placed->kind != ClockKind::Sound ||
            (*soundMarked && time < *lastSound + kSoundPlaces)) {
            return;
        }
        *lastSound = time;
        *soundMarked = true;
    }
    timeline_->Mark({packet.pos, time, placement.shift});
}

// Adds a packet to its stream's queue, waiting while MustWait holds. False means that the run is
// over; a packet dropped because its stream has no pin, or a finished one, returns true so that
// reading goes on.
bool CLavSplitter::Queue(unsigned run, AvPacketPtr packet) {
    CLavSplitterOutputPin* pin = packet->stream_index >= 0 &&
                                         packet->stream_index <
                                             static_cast<int>(pinOfStream_.size())
                                     ? pinOfStream_[static_cast<std::size_t>(packet->stream_index)]
                                     : nullptr;
    std::unique_lock queue(queueMutex_);
    if (Over(run)) {
        return false;
    }
    if (!pin || pin->finished) {
        return true;
    }
    // A finished pin must end the wait too, since its stream's packet is no longer wanted.
    queueChanged_.wait(queue, [&] { return Over(run) || pin->finished || !MustWait(pin); });
    if (Over(run)) {
        return false;
    }
    if (pin->finished) {
        return true;
    }
    // NextPacket subtracts the same size when it takes the packet out, so a queued packet's size
    // must not change.
    pin->queuedBytes += static_cast<std::size_t>(packet->size);
    // GetState uses this to tell a stream that has had its first packet from one still waiting for
    // it.
    pin->started = true;
    pin->queue.push_back(std::move(packet));
    queueChanged_.notify_all();
    return true;
}

// Waits for the pin's next packet. False means streaming is stopping, even if packets are left.
// True without a packet means the stream has ended: *packet is then untouched, so the caller must
// pass it in empty to notice.
bool CLavSplitter::NextPacket(CLavSplitterOutputPin* pin, AvPacketPtr* packet) {
    std::unique_lock queue(queueMutex_);
    queueChanged_.wait(queue, [&] { return stopping_ || !pin->queue.empty() || pin->ended; });
    if (stopping_) {
        return false;
    }
    if (!pin->queue.empty()) {
        *packet = std::move(pin->queue.front());
        pin->queue.pop_front();
        pin->queuedBytes -= static_cast<std::size_t>((*packet)->size);
        // Wakes the demux thread, which may be waiting in Queue for this room.
        queueChanged_.notify_all();
    }
    return true;
}

// Takes a pin out of the current run: its later packets are dropped, it no longer holds up
// reading, and a wait in Queue for it ends. The next start brings it back if it is connected.
void CLavSplitter::PinFinished(CLavSplitterOutputPin* pin) {
    std::lock_guard queue(queueMutex_);
    pin->finished = true;
    pin->queue.clear();
    pin->queuedBytes = 0;
    queueChanged_.notify_all();
}

HRESULT CLavSplitter::Count(DWORD* count) {
    if (!count) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    *count = static_cast<DWORD>(SelectablePins().size());
    return S_OK;
}

// Describes one selectable stream; null output pointers are skipped. The caller owns what it gets:
// the media type and the name are to be freed, the pin to be released.
HRESULT CLavSplitter::Info(long index, AM_MEDIA_TYPE** mediaType, DWORD* flags, DWORD* lcid,
                           DWORD* group, LPWSTR* name, IUnknown** object, IUnknown** extra) {
    CAutoLock lock(&lock_);
    CLavSplitterOutputPin* pin = SelectablePin(index);
    if (!pin) {
        return E_INVALIDARG;
    }
    bool video = pin->Kind() == AVMEDIA_TYPE_VIDEO;
    // A video stream is on when its pin is connected, a subtitle stream when it is the selected
    // one.
    bool on = video ? pin->IsConnected() : pin->Stream() == selectedSubtitle_;
    if (mediaType) {
        *mediaType = CreateMediaType(&pin->Types().back());
    }
    if (flags) {
        *flags = on ? AMSTREAMSELECTINFO_ENABLED | AMSTREAMSELECTINFO_EXCLUSIVE : 0;
    }
    if (lcid) {
        *lcid = 0;
    }
    if (group) {
        *group = static_cast<DWORD>(video ? kVideoGroup : kSubtitleGroup);
    }
    if (name) {
        *name = TaskMemString(pin->Name());
    }
    if (object) {
        *object = static_cast<IPin*>(pin);
        (*object)->AddRef();
    }
    if (extra) {
        *extra = nullptr;
    }
    return S_OK;
}

// Takes the plain enable flag alone; turning a stream off or enabling all is not offered. Choosing
// a subtitle records its stream and restarts nothing. Video is not switched here: the call
// succeeds if that pin is already connected.
HRESULT CLavSplitter::Enable(long index, DWORD flags) {
    if (flags != AMSTREAMSELECTENABLE_ENABLE) {
        return E_NOTIMPL;
    }
    CAutoLock lock(&lock_);
    CLavSplitterOutputPin* pin = SelectablePin(index);
    if (!pin) {
        return E_INVALIDARG;
    }
    if (pin->Kind() == AVMEDIA_TYPE_SUBTITLE) {
        selectedSubtitle_ = pin->Stream();
        return S_OK;
    }
    return pin->IsConnected() ? S_OK : VFW_E_UNSUPPORTED_STREAM;
}

// Defines the numbering that Count, Info and Enable share: video and subtitle pins in file order,
// without audio. A file with video, audio and subtitle streams has index 0 for video and 1 for the
// subtitle.
std::vector<CLavSplitterOutputPin*> CLavSplitter::SelectablePins() const {
    assert(lock_.HeldByThisThread());
    std::vector<CLavSplitterOutputPin*> pins;
    for (const auto& pin : outputs_) {
        AVMediaType kind = pin->Kind();
        if (kind == AVMEDIA_TYPE_VIDEO || kind == AVMEDIA_TYPE_SUBTITLE) {
            pins.push_back(pin.get());
        }
    }
    return pins;
}

CLavSplitterOutputPin* CLavSplitter::SelectablePin(long index) const {
    std::vector<CLavSplitterOutputPin*> pins = SelectablePins();
    return index >= 0 && index < static_cast<long>(pins.size())
               ? pins[static_cast<std::size_t>(index)]
               : nullptr;
}

// Markers count from 1, so marker 1 is the first chapter. Null for a number out of range, and for
// any number without a demuxer, as the count is then 0. The pointer is into the demuxer's list:
// use it while lock_ is held.
const LavChapter* CLavSplitter::Chapter(long marker) const {
    return marker >= 1 && marker <= MarkerCount()
               ? &demuxer_->Chapters()[static_cast<std::size_t>(marker - 1)]
               : nullptr;
}

long CLavSplitter::MarkerCount() const {
    assert(lock_.HeldByThisThread());
    return demuxer_ ? static_cast<long>(demuxer_->Chapters().size()) : 0;
}

HRESULT CLavSplitter::get_ExSeekCapabilities(long* capabilities) {
    if (!capabilities) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    *capabilities = Chapter(1) ? AM_EXSEEK_MARKERSEEK : 0;
    return S_OK;
}

HRESULT CLavSplitter::get_MarkerCount(long* count) {
    if (!count) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    *count = MarkerCount();
    return S_OK;
}

// Judges by the start of the current segment, not by how far play has come since. With chapters at
// 0, 60 and 120 s and a segment from 90 s the answer is 2; E_FAIL if no chapter has begun by then.
HRESULT CLavSplitter::get_CurrentMarker(long* marker) {
    if (!marker) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    *marker = 0;
    // Chapter starts are on the file's own times, so the start offset is added before comparing.
    REFERENCE_TIME position = segmentStart_ + StartOffset();
    for (long i = 1; const LavChapter* chapter = Chapter(i); ++i) {
        if (chapter->start <= position) {
            *marker = i;
        }
    }
    return *marker ? S_OK : E_FAIL;
}

// Gives the time in seconds from the start of play: a chapter at 61 s in a file whose start offset
// is 1 s gives 60.0.
HRESULT CLavSplitter::GetMarkerTime(long marker, double* seconds) {
    if (!seconds) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    const LavChapter* chapter = Chapter(marker);
    if (!chapter) {
        return E_INVALIDARG;
    }
    *seconds = static_cast<double>(chapter->start - StartOffset()) / UNITS;
    return S_OK;
}

// A chapter without a title gives S_FALSE and a null name, which is not an error. A name returned
// is the caller's to free.
HRESULT CLavSplitter::GetMarkerName(long marker, LPWSTR* name) {
    if (!name) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    *name = nullptr;
    const LavChapter* chapter = Chapter(marker);
    if (!chapter) {
        return E_INVALIDARG;
    }
    if (chapter->title.empty()) {
        return S_FALSE;
    }
    *name = TaskMemString(Utf8ToWide(chapter->title));
    return *name ? S_OK : E_OUTOFMEMORY;
}
