#pragma once
// The async reader's output pin: the bytes of an open file, read on the pulling filter's threads.
// Requests are served in order by WaitForNext; a flush hands them back unread.

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/graph/c_base_pin.h"

class CAsyncOutputPin final : public CBasePin, public IAsyncReader {
public:
    // fd: an open regular file the pin reads from and closes; size: its length in bytes.
    CAsyncOutputPin(CBaseFilter* filter, CCritSec* lock, int fd, LONGLONG size);
    ~CAsyncOutputPin() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    // MEDIATYPE_Stream only.
    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT GetMediaType(int position, CMediaType* mt) override;
    // The connected pin must pull: an input without IAsyncReader use would wait for pushes.
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT EndOfStream() override { return E_UNEXPECTED; }
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    HRESULT RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                             IMemAllocator** actual) override;
    HRESULT Request(IMediaSample* sample, DWORD_PTR user) override;
    HRESULT WaitForNext(DWORD timeoutMs, IMediaSample** sample, DWORD_PTR* user) override;
    HRESULT SyncReadAligned(IMediaSample* sample) override;
    HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
    HRESULT Length(LONGLONG* total, LONGLONG* available) override;

private:
    // Reads the range the sample's times name into it. S_FALSE when short.
    HRESULT ReadInto(IMediaSample* sample);

    const int fd_;
    const LONGLONG size_;
    struct Pending {
        IMediaSample* sample;  // with a reference
        DWORD_PTR user;
    };
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Pending> pending_;  // guarded by mutex_
    bool flushing_ = false;        // guarded by mutex_
};
