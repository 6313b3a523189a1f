#pragma once
// The splitter: FFmpeg demuxing into one output pin per video, audio and subtitle stream. As the
// splitter source it opens a file itself (IFileSourceFilter, pins made by Load); as the splitter
// it pulls the bytes of a connected async reader (pins made when its input connects).
//
// Streaming: one demuxing thread fills a queue per connected pin, one thread per connected pin
// delivers from it. Between them the source's clock (app/source_clock.h) places every packet on
// the one timeline the file's streams share, so that a recording joined from parts plays them one
// after the other and a wrong time is put in place, as a conversion of the file does. A queue
// that is full holds the demuxer back only while every other pin still has packets, and all of
// them together hold no more than the clock reads ahead (ClockReadAhead): a stream whose first
// packet lies further on than that gets it once the graph runs, and paused, the splitter answers
// that it cannot cue (VFW_S_CANT_CUE) meanwhile. Seeking (any output
// pin's IMediaSeeking) flushes every pin and starts a new segment at the target; a stop and a new
// start play the segment from its beginning again. The demuxing thread seeks and reads: no call
// waits for the file's bytes, and a demuxing thread still held by a read when the streams stop is
// waited for by the next one. In a file whose clock may start again, the timeline's length and
// the places seeks start from are learned while it plays (lav_learned_timeline.h).

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/source_clock.h"
#include "externals/lav/splitter/lav_clock_packet.h"
#include "externals/lav/splitter/lav_demuxer.h"
#include "externals/lav/splitter/lav_learned_timeline.h"
#include "platform/graph/c_base_filter.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/source_file.h"

class CLavSplitterInputPin;
class CLavSplitterOutputPin;

class CLavSplitter final : public CBaseFilter,
                           public IFileSourceFilter,
                           public IAMStreamSelect,
                           public IAMExtendedSeeking {
public:
    CLavSplitter(IUnknown* outer, bool source);
    ~CLavSplitter() override;

    static HRESULT CreateSource(IUnknown* outer, REFIID iid, void** out);
    static HRESULT CreateSplitter(IUnknown* outer, REFIID iid, void** out);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    // VFW_S_CANT_CUE while paused with reading ahead at its bound and a connected stream that has
    // had no packet yet.
    HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;

    // Only a regular file opens (a FIFO or a device never blocks); VFW_E_CANNOT_LOAD_SOURCE_FILTER
    // for anything else, a file FFmpeg cannot read, or a second Load. HRESULT_FROM_WIN32
    // (ERROR_FILE_NOT_FOUND) for a missing file.
    HRESULT Load(LPCWSTR file, const AM_MEDIA_TYPE* mt) override;
    HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* mt) override;

    // The video and subtitle streams (audio streams are chosen by connecting their pins), video
    // as group 0 and subtitles as group 2. A video stream is on while its pin is connected;
    // enabling one whose pin is not connected is refused (VFW_E_UNSUPPORTED_STREAM).
    HRESULT Count(DWORD* count) override;
    HRESULT Info(long index, AM_MEDIA_TYPE** mediaType, DWORD* flags, DWORD* lcid, DWORD* group,
                 LPWSTR* name, IUnknown** object, IUnknown** extra) override;
    HRESULT Enable(long index, DWORD flags) override;

    // The container's chapters.
    HRESULT get_ExSeekCapabilities(long* capabilities) override;
    HRESULT get_MarkerCount(long* count) override;
    HRESULT get_CurrentMarker(long* marker) override;
    HRESULT GetMarkerTime(long marker, double* seconds) override;
    HRESULT GetMarkerName(long marker, LPWSTR* name) override;

    // The input pin's connection: opens (or closes) the demuxer over the reader's bytes. file:
    // the reader's file (UTF-8), for the format probe and the log; may be empty.
    HRESULT OpenReader(IAsyncReader* reader, const std::string& file);
    void CloseReader();

    // The output pins' seeking, in media time (100 ns from the container's start).
    bool CanSeek();
    REFERENCE_TIME Duration();
    REFERENCE_TIME SegmentStart() const { return segmentStart_; }
    REFERENCE_TIME SegmentStop() const { return segmentStop_; }
    // Flushes and restarts streaming at start when active; stop < 0: to the end. The same segment
    // asked for by another pin that has not asked for it yet changes nothing: the pins of one seek
    // of the graph restart the streams once.
    HRESULT SeekTo(const CLavSplitterOutputPin* caller, REFERENCE_TIME start, REFERENCE_TIME stop);

    // For the output pins' threads. False when streaming ends (a stop or a flush); *packet empty
    // with true: the stream's end.
    bool NextPacket(CLavSplitterOutputPin* pin, AvPacketPtr* packet);
    // The pin's thread returns: its packets are dropped from now on.
    void PinFinished(CLavSplitterOutputPin* pin);
    // At the end of a pin's packets: true when the file was read to its end, so the stream ends
    // normally; false when reading failed (the graph was told with EC_ERRORABORT).
    bool EndedNormally();
    // A pin's thread failed: streaming ends with EC_ERRORABORT and the reason in the log.
    void StreamingFailed(const std::string& reason);
    bool Stopping();
    REFERENCE_TIME StartOffset() const { return demuxer_ ? demuxer_->StartOffset() : 0; }

private:
    HRESULT OpenDemuxer(const std::string& name, int64_t size, LavReadAt read);
    void MakePins();
    std::vector<CLavSplitterOutputPin*> StreamingPins();
    void StartStreaming(bool seek);
    // Ends the pins' threads; the demuxing thread ends once its read returns.
    void StopStreaming();
    // Waits for the demuxing thread too (lock_ held, streaming stopped).
    void JoinDemuxing();
    // One streaming's demuxing thread: run numbers it, from says where it reads from (none: on
    // from where the demuxer stands).
    void DemuxLoop(unsigned run, std::optional<LavReadFrom> from);
    void DemuxPackets(unsigned run, std::optional<LavReadFrom> from);
    // Queue lock held: the run's streaming was stopped or followed by another.
    bool Over(unsigned run) const { return stopping_ || run != run_; }
    bool Queue(unsigned run, AvPacketPtr packet);
    // A reading that learns placed the packet: the timeline reaches its end, and a key frame of
    // the pictures (without pictures, sound every half second) is a place to start from.
    void Learn(const AVPacket& packet, const ClockPlacement& placement, bool restarted,
               REFERENCE_TIME offset, REFERENCE_TIME* lastSound, bool* soundMarked);
    // Ends every stream of the run with a failure: the log gets the reason, the graph
    // EC_ERRORABORT.
    void RunFailed(unsigned run, const std::string& reason);
    // Ends every stream with a failure; queue lock held.
    void FailLocked(HRESULT hr);
    // Marks every stream ended and wakes its thread; queue lock held.
    void EndAllLocked();
    // Queue lock held: the queues together hold what reading ahead may.
    bool Full() const;
    // Queue lock held: the demuxer waits before adding to pin's queue.
    bool MustWait(const CLavSplitterOutputPin* pin) const;
    // The video and subtitle pins, in the order IAMStreamSelect numbers them (lock_ held).
    std::vector<CLavSplitterOutputPin*> SelectablePins() const;
    CLavSplitterOutputPin* SelectablePin(long index) const;  // null outside the list
    // Chapters of the container, as many as are read (lock_ held).
    long MarkerCount() const;
    const LavChapter* Chapter(long marker) const;

    const bool source_;
    CCritSec lock_;  // the state lock; taken by connections, state changes and seeks
    // Guards the pin list for enumeration, which a downstream filter may ask for while holding its
    // own lock during a connection of ours; nothing is called while it is held. The list changes
    // under lock_ and pinsLock_ both, so either lock suffices to read it.
    CCritSec pinsLock_;
    std::unique_ptr<CLavSplitterInputPin> input_;
    std::vector<std::unique_ptr<CLavSplitterOutputPin>> outputs_;  // changed while stopped
    // Pins of an earlier input connection: kept, disconnected, until the filter goes.
    std::vector<std::unique_ptr<CLavSplitterOutputPin>> retired_;
    std::unique_ptr<LavDemuxer> demuxer_;  // changed under lock_ while stopped
    // What the clock is told of the demuxer's packets; set with demuxer_.
    std::unique_ptr<LavClockStreams> clockStreams_;
    // What playing has learned of the timeline of a file whose clock may start again; set with
    // demuxer_.
    std::unique_ptr<LavLearnedTimeline> timeline_;
    int64_t size_ = 0;  // the file's bytes; set with demuxer_
    std::vector<CLavSplitterOutputPin*>
        pinOfStream_;              // by stream index; null for streams without one
    SourceFileName file_;          // the file Load opened
    std::string subject_;          // the file as the log names it; set with demuxer_
    int fd_ = -1;                  // the loaded file
    ComPtr<IAsyncReader> reader_;  // guarded by lock_
    int selectedSubtitle_ = -1;    // guarded by lock_; a stream index

    std::atomic<REFERENCE_TIME> segmentStart_{0};
    std::atomic<REFERENCE_TIME> segmentStop_{-1};
    bool seekOnStart_ = false;  // guarded by lock_; reading moved since the last seek
    // The pins that asked for the current segment since it was last set; guarded by lock_.
    std::vector<const CLavSplitterOutputPin*> seekedBy_;

    // Streaming, between StartStreaming and StopStreaming (both under lock_).
    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    bool stopping_ = true;  // guarded by queueMutex_
    unsigned run_ = 0;      // guarded by queueMutex_; the latest streaming's number
    // Why reading ended early (S_OK while it has not), and whether the graph was told.
    HRESULT failure_ = S_OK;        // guarded by queueMutex_
    bool failureReported_ = false;  // guarded by queueMutex_
    // The latest streaming's demuxing thread, which waits for the one before it; under lock_.
    std::thread demuxThread_;
};
