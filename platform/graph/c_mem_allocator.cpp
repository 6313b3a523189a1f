/*
 * Keeps a pool of equally sized samples and lends them out. SetProperties fixes the sizes while
 * the pool is idle, Commit builds the samples, GetBuffer lends one and ReleaseBuffer takes it
 * back; Decommit ends lending. all_ owns the samples and free_ lists those at home, so equal sizes
 * of the two mean that nothing is out. mutex_ guards this state, and freed_ wakes threads waiting
 * in GetBuffer.
 */
#include "platform/graph/c_mem_allocator.h"

#include "platform/graph/c_media_sample.h"

#include <algorithm>
#include <limits>

CMemAllocator::CMemAllocator(const wchar_t* name, IUnknown* outer, HRESULT* result)
    : CUnknown(name, outer) {
    if (result) {
        *result = S_OK;
    }
}

CMemAllocator::~CMemAllocator() {
    std::lock_guard lock(mutex_);
    free_.clear();
    all_.clear();
}

HRESULT CMemAllocator::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    auto* allocator = new CMemAllocator(L"allocator", outer);
    // This reference holds the object during the query. After the release below, what remains is
    // the reference the query handed out, or none if it failed.
    allocator->NonDelegatingAddRef();
    HRESULT hr = allocator->NonDelegatingQueryInterface(iid, out);
    allocator->NonDelegatingRelease();
    return hr;
}

HRESULT CMemAllocator::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IMemAllocator) {
        return GetInterface(static_cast<IMemAllocator*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
    if (!request || !actual) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    if (committed_) {
        return VFW_E_ALREADY_COMMITTED;
    }
    // New sizes are refused while a sample is out, so samples that outlive a Decommit still fit
    // props_ when Commit reuses them.
    if (free_.size() != all_.size()) {
        return VFW_E_BUFFERS_OUTSTANDING;
    }
    // A power of two shares no bit with the number below it: 16 & 15 is 0 and passes, 24 & 23 is
    // 16 and fails. Negative sizes and counts get the same error code.
    if (request->cbAlign <= 0 || (request->cbAlign & (request->cbAlign - 1)) != 0 ||
        request->cbBuffer < 0 || request->cBuffers < 0 || request->cbPrefix < 0) {
        return VFW_E_BADALIGN;
    }
    // Each buffer with its prefix, padding and alignment must be one allocation.
    const long long whole = static_cast<long long>(request->cbPrefix) + request->cbBuffer +
                            kSamplePadding + request->cbAlign;
    // The sum is made in long long so it cannot wrap first. With a 32-bit long, a cbBuffer of
    // 2147483647 already exceeds the limit once the padding is added.
    if (whole > std::numeric_limits<long>::max()) {
        return E_OUTOFMEMORY;
    }
    ALLOCATOR_PROPERTIES granted = *request;
    // A request for no buffers is granted one, and actual reports it.
    if (granted.cBuffers == 0) {
        granted.cBuffers = 1;
    }
    if (props_.cBuffers != granted.cBuffers || props_.cbBuffer != granted.cbBuffer ||
        props_.cbPrefix != granted.cbPrefix || props_.cbAlign != granted.cbAlign) {
        FreeLocked();
    }
    props_ = granted;
    propsSet_ = true;
    *actual = props_;
    return S_OK;
}

HRESULT CMemAllocator::GetProperties(ALLOCATOR_PROPERTIES* props) {
    if (!props) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *props = props_;
    return S_OK;
}

HRESULT CMemAllocator::Commit() {
    std::lock_guard lock(mutex_);
    if (committed_) {
        return S_OK;
    }
    if (!propsSet_ || props_.cbBuffer <= 0) {
        return VFW_E_SIZENOTSET;
    }
    committed_ = true;
    // Samples still out from before a Decommit are reused as they come back.
    if (all_.empty()) {
        for (long i = 0; i < props_.cBuffers; ++i) {
            all_.push_back(std::make_unique<CMediaSample>(this, props_.cbPrefix, props_.cbBuffer,
                                                          props_.cbAlign));
            free_.push_back(all_.back().get());
        }
    }
    return S_OK;
}

HRESULT CMemAllocator::Decommit() {
    std::lock_guard lock(mutex_);
    committed_ = false;
    // With samples still out, the pool stays until ReleaseBuffer takes back the last one.
    if (free_.size() == all_.size()) {
        FreeLocked();
    }
    // Waiters wake, see committed_ false and return VFW_E_NOT_COMMITTED instead of waiting on.
    freed_.notify_all();
    return S_OK;
}

HRESULT CMemAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*,
                                 DWORD flags) {
    if (!sample) {
        return E_POINTER;
    }
    *sample = nullptr;
    CMediaSample* taken = nullptr;
    {
        std::unique_lock lock(mutex_);
        // The state is checked again after each wait, because a wakeup may be spurious, may come
        // from Decommit, or another thread may have taken the buffer first.
        for (;;) {
            if (!committed_) {
                return VFW_E_NOT_COMMITTED;
            }
            if (!free_.empty()) {
                taken = free_.back();
                free_.pop_back();
                break;
            }
            if (flags & AM_GBF_NOWAIT) {
                return VFW_E_TIMEOUT;
            }
            freed_.wait(lock);
        }
    }
    // Once off free_, the sample belongs to this call alone, so it can be prepared without the
    // lock.
    taken->ResetForReuse();
    taken->SetReferenceCount(1);
    // Each sample out keeps the allocator alive until it comes back.
    AddRef();
    *sample = taken;
    return S_OK;
}

HRESULT CMemAllocator::ReleaseBuffer(IMediaSample* sample) {
    {
        std::lock_guard lock(mutex_);
        free_.push_back(static_cast<CMediaSample*>(sample));
        // The last sample back after a Decommit frees the pool, this sample included; the caller
        // must not touch it afterwards.
        if (!committed_ && free_.size() == all_.size()) {
            FreeLocked();
        }
        freed_.notify_one();
    }
    // Gives back the reference GetBuffer took. It may be the last one and destroy the allocator
    // with its mutex, so the lock has to be gone by now.
    Release();
    return S_OK;
}

void CMemAllocator::FreeLocked() {
    // free_ holds plain pointers into all_, so both are emptied together. The caller holds mutex_
    // and has made sure that no sample is out.
    free_.clear();
    all_.clear();
}

HRESULT RequestBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props, long count,
                       long size) {
    // Raises the caller's props in place: 2 buffers there and a count of 4 ask for 4, while 8 stay
    // 8. cbAlign is passed on as it is, and CMemAllocator refuses 0.
    props->cBuffers = std::max(props->cBuffers, count);
    props->cbBuffer = std::max(props->cbBuffer, size);
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = allocator->SetProperties(props, &actual);
    if (FAILED(hr)) {
        return hr;
    }
    // Fewer buffers than count are accepted as long as there is one; a buffer smaller than size is
    // not.
    return actual.cbBuffer < size || actual.cBuffers < 1 ? E_FAIL : S_OK;
}
