/*
 * Turns one stream's queued packets into media samples on the pin's own thread, and answers
 * seeking calls from the segment held by the splitter. Start launches StreamLoop, which runs
 * DeliverSegment: it announces the segment, then takes packets from the splitter's NextPacket and
 * passes them to DeliverPacket until streaming stops, the packets end, the segment's stop is
 * reached or delivery fails. The seeking methods keep no position of their own, so a change made
 * through one pin is seen through the others.
 */
#include "externals/lav/splitter/c_lav_splitter_output_pin.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "externals/lav/lav_side_data.h"
#include "externals/lav/splitter/c_lav_splitter.h"
#include "platform/graph/c_mem_allocator.h"

namespace {

constexpr long kBuffers = 4;
constexpr long kSmallestBuffer = 64 * 1024;
constexpr long kSmallestVideoBuffer = 1024 * 1024;

}  // namespace

CLavSplitterOutputPin::CLavSplitterOutputPin(CLavSplitter* filter, CCritSec* lock,
                                             const std::wstring& name, const LavPinStream& stream,
                                             std::vector<CMediaType> types)
    : CBaseOutputPin(L"splitter output", filter, lock, nullptr, name.c_str()), splitter_(filter),
      stream_(stream), types_(std::move(types)) {}

// Destroying a std::thread that is still joinable ends the process, so the thread is waited for
// here. Streaming must have been stopped before, or the wait lasts as long as the delivery.
CLavSplitterOutputPin::~CLavSplitterOutputPin() { Join(); }

HRESULT CLavSplitterOutputPin::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IMediaSeeking) {
        return GetInterface(static_cast<IMediaSeeking*>(this), out);
    }
    return CBaseOutputPin::NonDelegatingQueryInterface(iid, out);
}

HRESULT CLavSplitterOutputPin::CheckMediaType(const CMediaType* mt) {
    if (!mt) {
        return E_POINTER;
    }
    bool offered = std::any_of(types_.begin(), types_.end(),
                               [&](const CMediaType& t) { return t == *mt; });
    return offered ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CLavSplitterOutputPin::GetMediaType(int position, CMediaType* mt) {
    if (position < 0) {
        return E_INVALIDARG;
    }
    if (position >= static_cast<int>(types_.size())) {
        return VFW_S_NO_MORE_ITEMS;
    }
    *mt = types_[static_cast<std::size_t>(position)];
    return S_OK;
}

HRESULT CLavSplitterOutputPin::DecideBufferSize(IMemAllocator* allocator,
                                                ALLOCATOR_PROPERTIES* props) {
    long size = kSmallestBuffer;
    if (stream_.kind == AVMEDIA_TYPE_VIDEO) {
        // A compressed picture rarely outgrows one byte a pixel; a larger one renews the buffers.
        long pixels = static_cast<long>(stream_.width) * stream_.height;
        // The floor serves small pictures and streams without a known size: 640 x 480 is 307200
        // pixels and still gets 1048576 bytes, while 1920 x 1080 gets 2073600.
        size = std::max(kSmallestVideoBuffer, pixels);
    }
    return RequestBuffers(allocator, props, kBuffers, size);
}

void CLavSplitterOutputPin::Start(REFERENCE_TIME segmentStart, REFERENCE_TIME segmentStop) {
    thread_ = std::thread(
        [this, segmentStart, segmentStop] { StreamLoop(segmentStart, segmentStop); });
}

void CLavSplitterOutputPin::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CLavSplitterOutputPin::StreamLoop(REFERENCE_TIME segmentStart, REFERENCE_TIME segmentStop) {
    // Nothing thrown may end the process: streaming ends with the failure.
    try {
        DeliverSegment(segmentStart, segmentStop);
    } catch (const std::exception& error) {
        splitter_->StreamingFailed(std::string("delivery stopped: ") + error.what());
    } catch (...) {
        splitter_->StreamingFailed("delivery stopped");
    }
    // Reached after a failure too, so that the splitter stops queueing for a pin whose thread no
    // longer takes packets.
    splitter_->PinFinished(this);
}

void CLavSplitterOutputPin::DeliverSegment(REFERENCE_TIME segmentStart,
                                           REFERENCE_TIME segmentStop) {
    // A negative stop means to the end and is announced as the duration, or as 0 when the duration
    // is negative (unknown). DeliverPacket still gets the negative stop, which switches off its
    // test for the segment's end.
    DeliverNewSegment(
        segmentStart,
        segmentStop < 0 ? std::max<REFERENCE_TIME>(splitter_->Duration(), 0) : segmentStop, 1.0);
    bool first = true;
    for (;;) {
        AvPacketPtr packet;
        if (!splitter_->NextPacket(this, &packet)) {
            break;
        }
        if (!packet) {
            if (splitter_->EndedNormally()) {
                DeliverEndOfStream();
            }
            break;
        }
        HRESULT hr = DeliverPacket(*packet, segmentStart, segmentStop, &first);
        // S_FALSE can only mean the segment's stop here, because DeliverPacket turns a downstream
        // S_FALSE into S_OK.
        if (hr == S_FALSE) {
            DeliverEndOfStream();
            break;
        }
        // A stop or a flush can make delivery fail as well. No end of stream is sent then, since
        // streaming was ended from outside and not by the stream itself.
        if (FAILED(hr)) {
            // Downstream gave up on the stream: it still ends, so the graph can complete.
            if (!splitter_->Stopping()) {
                DeliverEndOfStream();
            }
            break;
        }
    }
}

HRESULT CLavSplitterOutputPin::DeliverPacket(const AVPacket& packet, REFERENCE_TIME segmentStart,
                                             REFERENCE_TIME segmentStop, bool* first) {
    // Sample times count from the segment start. With a container start of 5 s and a segment at 10
    // s the offset is 15 s, so a packet at 17 s gets the time 2 s; the stop test adds the 10 s
    // back and compares 12 s. A packet from before the segment start gets a negative time.
    const REFERENCE_TIME offset = splitter_->StartOffset() + segmentStart;
    REFERENCE_TIME start = ToReferenceTime(packet.pts, stream_.timeBase);
    REFERENCE_TIME decode = ToReferenceTime(packet.dts, stream_.timeBase);
    // Testing for AV_NOPTS_VALUE after the conversion relies on ToReferenceTime passing that value
    // through unchanged. A packet without a time is delivered without one and cannot end the
    // segment.
    if (start != AV_NOPTS_VALUE) {
        start -= offset;
        if (segmentStop >= 0 && start + segmentStart >= segmentStop) {
            return S_FALSE;
        }
    }
    // Side data is for our decoders; PCM that goes on as it is carries none.
    const std::vector<uint8_t> side = CurrentMediaType().subtype == MEDIASUBTYPE_PCM
                                          ? std::vector<uint8_t>{}
                                          : PackSideData(packet);
    const long size = packet.size + static_cast<long>(side.size());
    IMediaSample* sample = nullptr;
    HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    // The sample that is too small is released before the allocator is renewed, and the pointer is
    // cleared so that the failure path below does not release it a second time. If the renewed
    // buffers are still too small, that path releases the new sample.
    if (SUCCEEDED(hr) && size > sample->GetSize()) {
        sample->Release();
        sample = nullptr;
        hr = RenewAllocator(size);
        if (SUCCEEDED(hr)) {
            hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
        }
        if (SUCCEEDED(hr) && size > sample->GetSize()) {
            hr = E_OUTOFMEMORY;
        }
    }
    if (FAILED(hr)) {
        if (sample) {
            sample->Release();
        }
        return hr;
    }
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    std::memcpy(data, packet.data, static_cast<std::size_t>(packet.size));
    // The side data follows the packet's bytes in the same buffer, and the sample's length covers
    // both. Its size goes into the type-specific flags, from which a decoder can tell where the
    // packet ends.
    if (!side.empty()) {
        std::memcpy(data + packet.size, side.data(), side.size());
        if (ComPtr<IMediaSample2> sample2 = QueryAs<IMediaSample2>(sample)) {
            AM_SAMPLE2_PROPERTIES props{};
            sample2->GetProperties(sizeof props, reinterpret_cast<BYTE*>(&props));
            props.dwTypeSpecificFlags = SideDataFlags(side.size());
            // Only the fields before lActual are written back, which include the type-specific
            // flags. The properties were read first so that the sample flags in that range keep
            // their values.
            sample2->SetProperties(offsetof(AM_SAMPLE2_PROPERTIES, lActual),
                                   reinterpret_cast<const BYTE*>(&props));
        }
    }
    sample->SetActualDataLength(size);
    if (start != AV_NOPTS_VALUE) {
        // A packet without a duration lasts one unit of 100 ns, so that the stop time always lies
        // after the start time.
        REFERENCE_TIME stop = start + std::max<REFERENCE_TIME>(
                                          ToReferenceTime(packet.duration, stream_.timeBase), 1);
        sample->SetTime(&start, &stop);
    }
    if (decode != AV_NOPTS_VALUE) {
        // The decoding time, for decoders that order by it.
        decode -= offset;
        sample->SetMediaTime(&decode, &decode);
    }
    sample->SetSyncPoint((packet.flags & AV_PKT_FLAG_KEY) ? TRUE : FALSE);
    sample->SetDiscontinuity(*first ? TRUE : FALSE);
    *first = false;
    hr = Deliver(sample);
    sample->Release();
    // A refused sample (an inactive input) is dropped; the stream goes on.
    return hr == S_FALSE ? S_OK : hr;
}

HRESULT CLavSplitterOutputPin::GetCapabilities(DWORD* capabilities) {
    if (!capabilities) {
        return E_POINTER;
    }
    *capabilities = AM_SEEKING_CanGetDuration | AM_SEEKING_CanGetStopPos |
                    AM_SEEKING_CanGetCurrentPos;
    if (splitter_->CanSeek()) {
        *capabilities |= AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards |
                         AM_SEEKING_CanSeekBackwards;
    }
    return S_OK;
}

HRESULT CLavSplitterOutputPin::GetDuration(LONGLONG* duration) {
    if (!duration) {
        return E_POINTER;
    }
    REFERENCE_TIME d = splitter_->Duration();
    if (d < 0) {
        return E_FAIL;
    }
    *duration = d;
    return S_OK;
}

HRESULT CLavSplitterOutputPin::GetStopPosition(LONGLONG* stop) {
    if (!stop) {
        return E_POINTER;
    }
    REFERENCE_TIME s = splitter_->SegmentStop();
    // A segment without a stop reports the duration instead, and fails as GetDuration does when
    // that is unknown.
    return s >= 0 ? (*stop = s, S_OK) : GetDuration(stop);
}

HRESULT CLavSplitterOutputPin::GetCurrentPosition(LONGLONG* current) {
    if (!current) {
        return E_POINTER;
    }
    *current = splitter_->SegmentStart();
    return S_OK;
}

// Works out the new segment from the current one and hands both ends to SeekTo. A relative stop
// counts from the current stop, or from the duration when the segment is open: a duration of 60 s
// and -10 s give 50 s. An incremental stop counts from the new start, which is why the start is
// settled first: 20 s and 5 s give 25 s.
HRESULT CLavSplitterOutputPin::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                            DWORD stopFlags) {
    DWORD startMode = currentFlags & AM_SEEKING_PositioningBitsMask;
    DWORD stopMode = stopFlags & AM_SEEKING_PositioningBitsMask;
    if ((startMode != AM_SEEKING_NoPositioning && !current) ||
        (stopMode != AM_SEEKING_NoPositioning && !stop)) {
        return E_POINTER;
    }
    if (startMode == AM_SEEKING_IncrementalPositioning) {
        return E_INVALIDARG;
    }
    // Only moving the start needs a source that can seek; a new stop alone is accepted without it.
    if (startMode != AM_SEEKING_NoPositioning && !splitter_->CanSeek()) {
        return E_FAIL;
    }
    REFERENCE_TIME start = splitter_->SegmentStart();
    if (startMode == AM_SEEKING_AbsolutePositioning) {
        start = *current;
    } else if (startMode == AM_SEEKING_RelativePositioning) {
        start += *current;
    }
    REFERENCE_TIME end = splitter_->SegmentStop();
    if (stopMode == AM_SEEKING_AbsolutePositioning) {
        end = *stop;
    } else if (stopMode == AM_SEEKING_RelativePositioning) {
        end = (end < 0 ? splitter_->Duration() : end) + *stop;
    } else if (stopMode == AM_SEEKING_IncrementalPositioning) {
        end = start + *stop;
    }
    // Returning here keeps a call that positions nothing from reaching SeekTo, which could flush
    // and restart the streams.
    if (startMode == AM_SEEKING_NoPositioning && stopMode == AM_SEEKING_NoPositioning) {
        return S_OK;
    }
    return splitter_->SeekTo(this, start, end);
}
