/*
 * Checks the sample allocator through its COM interface: when a request for a sample fails, when
 * it waits, and what a sample keeps about its times and length. The tests take an allocator from
 * MakeAllocator with count and size already agreed, and must call Commit before samples can be
 * had. With a single buffer, the sample that is held makes the next GetBuffer wait, so the order
 * of GetBuffer, Release and Decommit decides each outcome.
 */
#include <gtest/gtest.h>

#include <future>

#include "platform/graph/c_mem_allocator.h"
#include "platform/graph/com_ptr.h"

namespace {

// Uses EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
// function that returns one.
ComPtr<IMemAllocator> MakeAllocator(long buffers, long size) {
    ComPtr<IMemAllocator> allocator;
    EXPECT_EQ(CMemAllocator::CreateInstance(nullptr, IID_IMemAllocator, allocator.OutVoid()), S_OK);
    ALLOCATOR_PROPERTIES request{buffers, size, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    EXPECT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    return allocator;
}

TEST(MemAllocator, GetBufferBlocksUntilASampleComesBack) {
    ComPtr<IMemAllocator> allocator = MakeAllocator(1, 64);
    IMediaSample* first = nullptr;
    EXPECT_EQ(allocator->GetBuffer(&first, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    ASSERT_EQ(allocator->Commit(), S_OK);
    ASSERT_EQ(allocator->GetBuffer(&first, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(first->GetSize(), 64);
    EXPECT_EQ(first->SetActualDataLength(65), VFW_E_BUFFER_OVERFLOW);

    // The call needs a thread of its own because it blocks. A deferred task would start only at
    // get(), and wait_for would answer deferred instead of timeout.
    auto second = std::async(std::launch::async, [&] {
        IMediaSample* sample = nullptr;
        HRESULT hr = allocator->GetBuffer(&sample, nullptr, nullptr, 0);
        if (sample) {
            sample->Release();
        }
        return hr;
    });
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    first->Release();
    ASSERT_EQ(second.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(second.get(), S_OK);
}

TEST(MemAllocator, DecommitWakesWaitersAndBlocksNewSizesWhileSamplesAreOut) {
    ComPtr<IMemAllocator> allocator = MakeAllocator(1, 64);
    ASSERT_EQ(allocator->Commit(), S_OK);
    IMediaSample* held = nullptr;
    ASSERT_EQ(allocator->GetBuffer(&held, nullptr, nullptr, 0), S_OK);
    auto waiter = std::async(std::launch::async, [&] {
        IMediaSample* sample = nullptr;
        return allocator->GetBuffer(&sample, nullptr, nullptr, 0);
    });
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // The waiter must be woken with an error although the held sample is still out.
    ASSERT_EQ(allocator->Decommit(), S_OK);
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(waiter.get(), VFW_E_NOT_COMMITTED);

    // The same request is tried three times: refused while held is out, accepted after its
    // Release, refused again once committed. The sample taken last has the new size of 128.
    ALLOCATOR_PROPERTIES request{2, 128, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    EXPECT_EQ(allocator->SetProperties(&request, &actual), VFW_E_BUFFERS_OUTSTANDING);
    held->Release();
    EXPECT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
    EXPECT_EQ(allocator->SetProperties(&request, &actual), VFW_E_ALREADY_COMMITTED);
    IMediaSample* grown = nullptr;
    ASSERT_EQ(allocator->GetBuffer(&grown, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(grown->GetSize(), 128);
    grown->Release();
}

TEST(MemAllocator, SampleTimesAndPropertiesRoundTrip) {
    ComPtr<IMemAllocator> allocator = MakeAllocator(1, 16);
    allocator->Commit();
    IMediaSample* sample = nullptr;
    ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    EXPECT_EQ(sample->GetTime(&start, &stop), VFW_E_SAMPLE_TIME_NOT_SET);
    REFERENCE_TIME s = 10;
    sample->SetTime(&s, nullptr);
    // A start without a stop is a success code of its own, so a plain success check would not
    // notice the missing stop.
    EXPECT_EQ(sample->GetTime(&start, &stop), VFW_S_NO_STOP_TIME);
    REFERENCE_TIME e = 20;
    sample->SetTime(&s, &e);
    EXPECT_EQ(sample->GetTime(&start, &stop), S_OK);
    EXPECT_EQ(stop, 20);

    ComPtr<IMediaSample2> sample2 = QueryAs<IMediaSample2>(sample);
    ASSERT_TRUE(sample2);
    AM_SAMPLE2_PROPERTIES props{};
    sample2->GetProperties(sizeof props, reinterpret_cast<BYTE*>(&props));
    EXPECT_EQ(props.dwSampleFlags & (AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID),
              AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID);
    props.dwSampleFlags |= AM_SAMPLE_DATADISCONTINUITY;
    // One more than the 16-byte buffer holds, so the call fails; the same structure passes with 8.
    props.lActual = 17;
    EXPECT_EQ(sample2->SetProperties(sizeof props, reinterpret_cast<BYTE*>(&props)),
              VFW_E_BUFFER_OVERFLOW);
    props.lActual = 8;
    EXPECT_EQ(sample2->SetProperties(sizeof props, reinterpret_cast<BYTE*>(&props)), S_OK);
    EXPECT_EQ(sample->IsDiscontinuity(), S_OK);
    EXPECT_EQ(sample->GetActualDataLength(), 8);
    // Drops the reference QueryAs gave, so the Release below gives up the last one this test
    // holds.
    sample2.Reset();
    sample->Release();
}

}  // namespace
