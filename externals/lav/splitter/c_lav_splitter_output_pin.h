#pragma once
// An output pin of the splitter: one stream's packets, delivered on the pin's own thread with
// times in 100 ns relative to the segment start, key frames as sync points and the first sample
// of a segment as a discontinuity. Its IMediaSeeking seeks the whole splitter.

#include <deque>
#include <thread>
#include <vector>

#include "externals/lav/lav_libav.h"
#include "platform/graph/c_base_output_pin.h"
#include "platform/graph/c_media_time_seeking.h"

class CLavSplitter;

// What a pin needs of its stream, read when the pins are made: the stream itself is FFmpeg's to
// move while the demuxing thread reads.
struct LavPinStream {
    int index = 0;
    AVMediaType kind = AVMEDIA_TYPE_UNKNOWN;
    AVRational timeBase{1, 1};
    int width = 0;  // pictures only
    int height = 0;
};

class CLavSplitterOutputPin final : public CBaseOutputPin, public CMediaTimeSeeking {
public:
    // types: what the pin offers, preferred first.
    CLavSplitterOutputPin(CLavSplitter* filter, CCritSec* lock, const std::wstring& name,
                          const LavPinStream& stream, std::vector<CMediaType> types);
    ~CLavSplitterOutputPin() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT GetMediaType(int position, CMediaType* mt) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;

    HRESULT GetCapabilities(DWORD* capabilities) override;
    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                         DWORD stopFlags) override;

    int Stream() const { return stream_.index; }
    AVMediaType Kind() const { return stream_.kind; }
    const std::vector<CMediaType>& Types() const { return types_; }

    // The splitter's streaming, under its queue lock.
    std::deque<AvPacketPtr> queue;
    std::size_t queuedBytes = 0;
    bool ended = false;    // the demuxer reached the end: no more packets come
    bool started = false;  // a packet was queued since streaming started
    bool finished = true;  // the pin's thread has returned (or never ran)

    // Starts the pin's thread for a segment; Join waits for it.
    void Start(REFERENCE_TIME segmentStart, REFERENCE_TIME segmentStop);
    void Join();

private:
    void StreamLoop(REFERENCE_TIME segmentStart, REFERENCE_TIME segmentStop);
    void DeliverSegment(REFERENCE_TIME segmentStart, REFERENCE_TIME segmentStop);
    // S_FALSE when past the segment's stop.
    HRESULT DeliverPacket(const AVPacket& packet, REFERENCE_TIME segmentStart,
                          REFERENCE_TIME segmentStop, bool* first);

    CLavSplitter* splitter_;
    const LavPinStream stream_;
    const std::vector<CMediaType> types_;
    std::thread thread_;
};
