#pragma once
// A pool of equal buffers. GetBuffer blocks until a buffer is free; Decommit wakes every waiter and
// the memory goes when the last sample handed out comes back. Each buffer starts at a multiple of
// cbAlign (a power of two) and has kSamplePadding zeroed bytes past its end, as FFmpeg's readers
// and vector writers expect of the buffers they are given.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/graph/c_unknown.h"
#include "platform/graph/graph_interfaces.h"

class CMediaSample;

// The bytes past the end of every buffer that a writer or reader working in vector blocks may
// touch (FFmpeg's AV_INPUT_BUFFER_PADDING_SIZE, the widest block swscale writes).
inline constexpr long kSamplePadding = 64;

class CMemAllocator : public CUnknown, public IMemAllocator {
public:
    // outer: the aggregating object or null.
    CMemAllocator(const wchar_t* name, IUnknown* outer, HRESULT* result = nullptr);
    ~CMemAllocator() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    // VFW_E_BADALIGN for an alignment that is not a power of two, E_OUTOFMEMORY for a size that
    // cannot be had.
    HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
    HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) override;
    HRESULT Commit() override;
    HRESULT Decommit() override;
    HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end,
                      DWORD flags) override;
    HRESULT ReleaseBuffer(IMediaSample* sample) override;

    // For the class table.
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);

private:
    void FreeLocked();

    std::mutex mutex_;
    std::condition_variable freed_;
    ALLOCATOR_PROPERTIES props_{};                    // guarded by mutex_
    bool propsSet_ = false;                           // guarded by mutex_
    bool committed_ = false;                          // guarded by mutex_
    std::vector<std::unique_ptr<CMediaSample>> all_;  // guarded by mutex_
    std::vector<CMediaSample*> free_;                 // guarded by mutex_
};

// For an output pin's DecideBufferSize: at least count buffers of size bytes (more where props
// asks for more). E_FAIL when the allocator grants smaller buffers.
HRESULT RequestBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props, long count,
                       long size);
