#pragma once
// A byte-stream source of the tests' own: a file's bytes through IAsyncReader (SyncRead, as the
// splitter pulls them), counting what it hands out. It can hold every read that reaches past a
// position until it is released, as a slow disk or a share would.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/graph/c_base_filter.h"
#include "platform/graph/c_base_pin.h"

class TestByteReader;

class TestByteReaderPin final : public CBasePin, public IAsyncReader {
public:
    TestByteReaderPin(TestByteReader* reader, CCritSec* lock);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;
    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT GetMediaType(int position, CMediaType* mt) override;
    HRESULT EndOfStream() override { return E_UNEXPECTED; }
    HRESULT BeginFlush() override { return S_OK; }
    HRESULT EndFlush() override { return S_OK; }

    HRESULT RequestAllocator(IMemAllocator*, ALLOCATOR_PROPERTIES*, IMemAllocator**) override {
        return E_NOTIMPL;
    }
    HRESULT Request(IMediaSample*, DWORD_PTR) override { return E_NOTIMPL; }
    HRESULT WaitForNext(DWORD, IMediaSample**, DWORD_PTR*) override { return E_NOTIMPL; }
    HRESULT SyncReadAligned(IMediaSample*) override { return E_NOTIMPL; }
    HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
    HRESULT Length(LONGLONG* total, LONGLONG* available) override;

private:
    TestByteReader* reader_;
};

class TestByteReader final : public CBaseFilter {
public:
    // Fails the test when the file cannot be opened.
    explicit TestByteReader(const std::filesystem::path& file);
    ~TestByteReader() override;

    DECLARE_IUNKNOWN
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? pin_.get() : nullptr; }
    TestByteReaderPin* Pin() { return pin_.get(); }

    // Reads that reach past position wait until ReleaseReads; -1 holds none.
    void HoldPast(int64_t position);
    void ReleaseReads();
    // The bytes handed out so far.
    int64_t BytesRead();
    // True once a read waits past the held position, within timeoutMs.
    bool WaitUntilHeld(int timeoutMs);

private:
    friend class TestByteReaderPin;
    HRESULT Read(int64_t position, long length, BYTE* buffer);

    CCritSec lock_;
    std::unique_ptr<TestByteReaderPin> pin_;
    int fd_ = -1;
    int64_t size_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_.
    int64_t holdPast_ = -1;
    int64_t read_ = 0;
    int waiting_ = 0;
};
