/*
 * Serves a file's bytes to a graph through one output pin of the stream major type. SyncRead on
 * the pin goes to the filter's Read, which checks the range, waits while a hold covers it, counts
 * the bytes and copies them with pread. The hold, the count and the number of waiting reads share
 * mutex_; changed_ signals both that a read has begun to wait and that the hold has moved.
 */
#include "tests/externals/test_byte_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/graph/c_media_type.h"

TestByteReaderPin::TestByteReaderPin(TestByteReader* reader, CCritSec* lock)
    : CBasePin(L"test byte reader output", reader, lock, nullptr, L"Output", PINDIR_OUTPUT),
      reader_(reader) {}

HRESULT TestByteReaderPin::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IAsyncReader) {
        return GetInterface(static_cast<IAsyncReader*>(this), out);
    }
    return CBasePin::NonDelegatingQueryInterface(iid, out);
}

HRESULT TestByteReaderPin::CheckMediaType(const CMediaType* mt) {
    return mt && mt->majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TestByteReaderPin::GetMediaType(int position, CMediaType* mt) {
    if (position < 0) {
        return E_INVALIDARG;
    }
    if (position > 0) {
        return VFW_S_NO_MORE_ITEMS;
    }
    *mt = CMediaType(&MEDIATYPE_Stream);
    return S_OK;
}

HRESULT TestByteReaderPin::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
    return reader_->Read(position, length, buffer);
}

// Both values are the full file size even while a hold is set, so a caller meets the hold only by
// blocking in SyncRead.
HRESULT TestByteReaderPin::Length(LONGLONG* total, LONGLONG* available) {
    if (!total || !available) {
        return E_POINTER;
    }
    *total = reader_->size_;
    *available = reader_->size_;
    return S_OK;
}

TestByteReader::TestByteReader(const std::filesystem::path& file)
    : CBaseFilter(L"test byte reader", nullptr, &lock_, GUID_NULL),
      pin_(std::make_unique<TestByteReaderPin>(this, &lock_)) {
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd_, 0) << file;
    // The file offset this moves does not matter, since Read uses pread. A failed open leaves size
    // 0, so a read of one byte or more is refused.
    size_ = fd_ >= 0 ? ::lseek(fd_, 0, SEEK_END) : 0;
}

TestByteReader::~TestByteReader() {
    pin_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void TestByteReader::HoldPast(int64_t position) {
    std::lock_guard lock(mutex_);
    holdPast_ = position;
    changed_.notify_all();
}

void TestByteReader::ReleaseReads() { HoldPast(-1); }

int64_t TestByteReader::BytesRead() {
    std::lock_guard lock(mutex_);
    return read_;
}

bool TestByteReader::WaitUntilHeld(int timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return waiting_ > 0; });
}

HRESULT TestByteReader::Read(int64_t position, long length, BYTE* buffer) {
    if (position < 0 || length < 0 || position + length > size_) {
        return E_INVALIDARG;
    }
    {
        std::unique_lock lock(mutex_);
        // With a hold at 1000, a read of 100 bytes at 900 passes and one of 101 waits. The wait
        // gives up mutex_, so HoldPast and BytesRead still work meanwhile.
        if (holdPast_ >= 0 && position + length > holdPast_) {
            ++waiting_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return holdPast_ < 0 || position + length <= holdPast_; });
            --waiting_;
        }
        // Counted once the read is let through and before the copy, so a held read is not yet in
        // the total.
        read_ += length;
    }
    long done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd_, buffer + done, static_cast<size_t>(length - done),
                                  position + done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file ended early, having shrunk since size_ was taken.
        if (n <= 0) {
            return E_FAIL;
        }
        done += static_cast<long>(n);
    }
    return S_OK;
}
