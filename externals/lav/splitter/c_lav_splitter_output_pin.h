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

class CLavSplitterOutputPin final : public CBaseOutputPin, public CMediaTimeSeeking {
public:
    // types: what the pin offers, preferred first.
    CLavSplitterOutputPin(CLavSplitter* filter, CCritSec* lock, const std::wstring& name, int stream,
                          std::vector<CMediaType> types);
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
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;

    int Stream() const { return stream_; }
    const std::vector<CMediaType>& Types() const { return types_; }

    // The splitter's streaming, under its queue lock.
    std::deque<AvPacketPtr> queue;
    std::size_t queuedBytes = 0;
    bool ended = false;     // the demuxer reached the end: no more packets come
    bool finished = true;   // the pin's thread has returned (or never ran)

    // Starts the pin's thread for a segment; Join waits for it.
    void Start(REFERENCE_TIME segmentStart, REFERENCE_TIME segmentStop);
    void Join();

private:
    void StreamLoop(REFERENCE_TIME segmentStart, REFERENCE_TIME segmentStop);
    void DeliverSegment(REFERENCE_TIME segmentStart, REFERENCE_TIME segmentStop);
    // S_FALSE when past the segment's stop.
    HRESULT DeliverPacket(const AVPacket& packet, REFERENCE_TIME segmentStart, REFERENCE_TIME segmentStop,
                          bool* first);

    CLavSplitter* splitter_;
    const int stream_;
    const std::vector<CMediaType> types_;
    std::thread thread_;
};
