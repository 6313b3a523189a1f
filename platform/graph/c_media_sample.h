#pragma once
// A buffer of a CMemAllocator with its times, flags and optional type change. The last Release
// hands it back to its allocator instead of deleting it.

#include <atomic>
#include <memory>

#include "platform/graph/graph_interfaces.h"

class CMemAllocator;

class CMediaSample : public IMediaSample2 {
public:
    // The buffer starts at a multiple of align (a power of two) and is followed by
    // kSamplePadding zeroed bytes.
    CMediaSample(CMemAllocator* allocator, long prefix, long size, long align);
    ~CMediaSample();
    CMediaSample(const CMediaSample&) = delete;
    CMediaSample& operator=(const CMediaSample&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetPointer(BYTE** buffer) override;
    long GetSize() override { return size_; }
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
    HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
    HRESULT IsSyncPoint() override { return (flags_ & AM_SAMPLE_SPLICEPOINT) ? S_OK : S_FALSE; }
    HRESULT SetSyncPoint(BOOL value) override { return SetFlag(AM_SAMPLE_SPLICEPOINT, value); }
    HRESULT IsPreroll() override { return (flags_ & AM_SAMPLE_PREROLL) ? S_OK : S_FALSE; }
    HRESULT SetPreroll(BOOL value) override { return SetFlag(AM_SAMPLE_PREROLL, value); }
    long GetActualDataLength() override { return actual_; }
    HRESULT SetActualDataLength(long length) override;
    HRESULT GetMediaType(AM_MEDIA_TYPE** type) override;
    HRESULT SetMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT IsDiscontinuity() override {
        return (flags_ & AM_SAMPLE_DATADISCONTINUITY) ? S_OK : S_FALSE;
    }
    HRESULT SetDiscontinuity(BOOL value) override {
        return SetFlag(AM_SAMPLE_DATADISCONTINUITY, value);
    }
    HRESULT GetMediaTime(LONGLONG* start, LONGLONG* end) override;
    HRESULT SetMediaTime(LONGLONG* start, LONGLONG* end) override;
    HRESULT GetProperties(DWORD size, BYTE* properties) override;
    HRESULT SetProperties(DWORD size, const BYTE* properties) override;

    // Clears times, flags and type before the sample is handed out again. Allocator only.
    void ResetForReuse();
    void SetReferenceCount(long count) { ref_ = count; }

private:
    HRESULT SetFlag(DWORD flag, BOOL value);
    HRESULT GetInterfaceOf(void** out);

    CMemAllocator* allocator_;
    std::atomic<long> ref_{0};
    std::unique_ptr<BYTE[]> memory_;
    BYTE* buffer_;
    long size_;
    long actual_ = 0;
    DWORD flags_ = 0;
    DWORD typeSpecificFlags_ = 0;
    DWORD streamId_ = AM_STREAM_MEDIA;
    REFERENCE_TIME start_ = 0;
    REFERENCE_TIME end_ = 0;
    LONGLONG mediaStart_ = 0;
    LONGLONG mediaEnd_ = 0;
    bool mediaTimeValid_ = false;
    AM_MEDIA_TYPE* mediaType_ = nullptr;
};
