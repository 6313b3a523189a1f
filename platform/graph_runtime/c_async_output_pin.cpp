/*
 * Serves reads of an open file to a downstream input that pulls its data. The reader either queues
 * samples with Request and collects them with WaitForNext, or reads at once with SyncReadAligned
 * or SyncRead. There is no worker thread: a queued read runs in the thread that calls WaitForNext,
 * and both sample paths go through ReadInto to SyncRead. The mutex guards the queue and the
 * flushing flag, and is not held during a file read.
 */
#include "platform/graph_runtime/c_async_output_pin.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/graph/c_mem_allocator.h"

CAsyncOutputPin::CAsyncOutputPin(CBaseFilter* filter, CCritSec* lock, int fd, LONGLONG size)
    : CBasePin(L"async output", filter, lock, nullptr, L"Output", PINDIR_OUTPUT), fd_(fd),
      size_(size) {}

// Samples nobody collected still carry the reference Request took. The pin owns the descriptor it
// was constructed with.
CAsyncOutputPin::~CAsyncOutputPin() {
    for (const Pending& p : pending_) {
        p.sample->Release();
    }
    ::close(fd_);
}

HRESULT CAsyncOutputPin::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IAsyncReader) {
        return GetInterface(static_cast<IAsyncReader*>(this), out);
    }
    return CBasePin::NonDelegatingQueryInterface(iid, out);
}

HRESULT CAsyncOutputPin::CheckMediaType(const CMediaType* mt) {
    return mt && mt->majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAsyncOutputPin::GetMediaType(int position, CMediaType* mt) {
    if (position < 0) {
        return E_INVALIDARG;
    }
    if (position > 0) {
        return VFW_S_NO_MORE_ITEMS;
    }
    *mt = CMediaType(&MEDIATYPE_Stream);
    return S_OK;
}

HRESULT CAsyncOutputPin::CheckConnect(IPin* pin) {
    HRESULT hr = CBasePin::CheckConnect(pin);
    if (FAILED(hr)) {
        return hr;
    }
    // A pushing input would wait for samples that never come.
    IMemInputPin* push = nullptr;
    if (SUCCEEDED(pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&push)))) {
        push->Release();
        return E_FAIL;
    }
    return S_OK;
}

// Wakes all waiters but leaves the queue filled: while flushing, WaitForNext hands the queued
// samples back unread, one per call, with VFW_E_WRONG_STATE.
HRESULT CAsyncOutputPin::BeginFlush() {
    std::lock_guard lock(mutex_);
    flushing_ = true;
    queued_.notify_all();
    return S_OK;
}

HRESULT CAsyncOutputPin::EndFlush() {
    std::lock_guard lock(mutex_);
    flushing_ = false;
    return S_OK;
}

HRESULT CAsyncOutputPin::RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                          IMemAllocator** actual) {
    if (!props || !actual) {
        return E_POINTER;
    }
    *actual = nullptr;
    ALLOCATOR_PROPERTIES wanted = *props;
    if (wanted.cbAlign <= 0) {
        wanted.cbAlign = 1;
    }
    ALLOCATOR_PROPERTIES granted{};
    // The reader's own allocator is used when it accepts the properties, otherwise a new one is
    // made. Either way the caller receives a reference to release.
    if (preferred && SUCCEEDED(preferred->SetProperties(&wanted, &granted))) {
        preferred->AddRef();
        *actual = preferred;
        return S_OK;
    }
    IMemAllocator* own = nullptr;
    HRESULT hr = CMemAllocator::CreateInstance(nullptr, IID_IMemAllocator,
                                               reinterpret_cast<void**>(&own));
    if (FAILED(hr)) {
        return hr;
    }
    hr = own->SetProperties(&wanted, &granted);
    if (FAILED(hr)) {
        own->Release();
        return hr;
    }
    *actual = own;
    return S_OK;
}

HRESULT CAsyncOutputPin::Request(IMediaSample* sample, DWORD_PTR user) {
    if (!sample) {
        return E_POINTER;
    }
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    if (FAILED(sample->GetTime(&start, &stop)) || start < 0 || stop < start) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    // Refusing new samples here means the queue can only shrink during a flush.
    if (flushing_) {
        return VFW_E_WRONG_STATE;
    }
    // Keeps the sample alive while it is queued; WaitForNext passes this reference on with the
    // sample.
    sample->AddRef();
    pending_.push_back({sample, user});
    queued_.notify_one();
    return S_OK;
}

HRESULT CAsyncOutputPin::WaitForNext(DWORD timeoutMs, IMediaSample** sample, DWORD_PTR* user) {
    if (!sample || !user) {
        return E_POINTER;
    }
    *sample = nullptr;
    *user = 0;
    Pending next{};
    bool flushing = false;
    {
        std::unique_lock lock(mutex_);
        auto ready = [&] { return !pending_.empty() || flushing_; };
        if (timeoutMs == INFINITE) {
            queued_.wait(lock, ready);
        } else if (!queued_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
            return VFW_E_TIMEOUT;
        }
        // The wait ended with nothing queued, so it was the flush that ended it.
        if (pending_.empty()) {
            return VFW_E_WRONG_STATE;
        }
        next = pending_.front();
        pending_.pop_front();
        // Noted under the lock, because the read below runs after it is released.
        flushing = flushing_;
    }
    *sample = next.sample;
    *user = next.user;
    // The sample and its user value are already handed out, so the reader gets them back even when
    // the read fails.
    return flushing ? VFW_E_WRONG_STATE : ReadInto(next.sample);
}

HRESULT CAsyncOutputPin::SyncReadAligned(IMediaSample* sample) {
    return sample ? ReadInto(sample) : E_POINTER;
}

HRESULT CAsyncOutputPin::ReadInto(IMediaSample* sample) {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    BYTE* buffer = nullptr;
    if (FAILED(sample->GetTime(&start, &stop)) || FAILED(sample->GetPointer(&buffer))) {
        return E_INVALIDARG;
    }
    // Sample times carry byte positions multiplied by UNITS (10,000,000): a start of
    // 40,960,000,000 is byte 4096.
    LONGLONG position = start / UNITS;
    LONGLONG length = (stop - start) / UNITS;
    // A length within the sample's buffer also fits a LONG, which the cast below relies on.
    if (length < 0 || length > sample->GetSize()) {
        return E_INVALIDARG;
    }
    // Clamps the read to the file's end: with 10000 bytes, a request for 4096 at 8192 reads 1808
    // and returns S_FALSE. A start beyond the end reads nothing.
    LONGLONG left = std::max<LONGLONG>(0, size_ - position);
    LONG wanted = static_cast<LONG>(std::min(length, left));
    HRESULT hr = SyncRead(position, wanted, buffer);
    if (FAILED(hr)) {
        return hr;
    }
    sample->SetActualDataLength(wanted);
    return wanted < length ? S_FALSE : S_OK;
}

HRESULT CAsyncOutputPin::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
    if (position < 0 || length < 0) {
        return E_INVALIDARG;
    }
    if (length > 0 && !buffer) {
        return E_POINTER;
    }
    LONG done = 0;
    while (done < length) {
        // pread takes its offset as an argument and leaves the descriptor's own position alone, so
        // reads on several threads do not disturb each other. It may return fewer bytes than
        // asked, hence the loop.
        ssize_t n = ::pread(fd_, buffer + done, static_cast<size_t>(length - done),
                            position + done);
        // A signal came before any byte was read, so the same range is simply tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return HRESULT_FROM_WIN32(30);  // ERROR_READ_FAULT
        }
        if (n == 0) {
            return S_FALSE;
        }
        done += static_cast<LONG>(n);
    }
    return S_OK;
}

HRESULT CAsyncOutputPin::Length(LONGLONG* total, LONGLONG* available) {
    if (!total || !available) {
        return E_POINTER;
    }
    *total = size_;
    *available = size_;
    return S_OK;
}
