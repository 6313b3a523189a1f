#pragma once
// A source (or, with inputs, a splitter or decoder) for graph tests. Each output pin pushes a
// 16-bit mono tone on its own thread while the filter is active, seeks (flush, new segment,
// restart) and counts what its downstream answered. It can also stand for a file source and a
// stream selector.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/graph/c_am_event.h"
#include "platform/graph/c_base_filter.h"
#include "platform/graph/c_base_input_pin.h"
#include "platform/graph/c_base_output_pin.h"
#include "platform/graph/c_media_time_seeking.h"
#include "tests/graph_support/pcm_type.h"

REELSMITH_GUID(CLSID_TestSource, 0x5A1E0002, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55, 0x55,
               0x66, 0x67);

struct SelectorStream {
    GUID major;
    std::wstring name;
    DWORD flags = 0;
};

struct TestSourceOptions {
    std::vector<std::wstring> outputNames{L"Out"};
    std::vector<CMediaType> types{MakePcmType()};  // offered by every output, in order
    int inputs = 0;                                // input pins that take anything
    std::wstring file;                             // non-empty: answers IFileSourceFilter
    std::vector<SelectorStream> selectorStreams;   // non-empty: answers IAMStreamSelect
    bool stream = true;                            // push samples while active
    double frequency = 0;                          // Hz; 0 gives silence
    int sampleRate = 8000;
    int samplesPerBuffer = 80;
    long buffers = 4;
    REFERENCE_TIME duration = 2 * UNITS;
    // Media times in [holeStart, holeStop) get no buffers: the times of the next one jump.
    REFERENCE_TIME holeStart = 0;
    REFERENCE_TIME holeStop = 0;
    bool holdUntilReleased = false;  // the first sample waits for ReleaseGate
    CLSID clsid = CLSID_TestSource;
};

class TestPushSource;

class TestSourcePin final : public CBaseOutputPin, public CMediaTimeSeeking {
public:
    TestSourcePin(TestPushSource* filter, const wchar_t* name);
    ~TestSourcePin() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    // Marks the filter as connecting while the pin holds its lock.
    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) override;
    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT GetMediaType(int position, CMediaType* mt) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    HRESULT Active() override;
    HRESULT Inactive() override;

    HRESULT GetCapabilities(DWORD* capabilities) override;
    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                         DWORD stopFlags) override;
    // Any rate, counted.
    HRESULT SetRate(double rate) override;

    std::atomic<int> seeks{0};
    std::atomic<int> rateCalls{0};
    std::atomic<int> delivered{0};  // Deliver returned S_OK
    std::atomic<int> refused{0};    // Deliver returned S_FALSE or E_FAIL
    std::atomic<int> inDeliver{0};  // 1 while the thread waits in Deliver
    std::atomic<HRESULT> lastResult{S_OK};

private:
    void StartThread();
    void StopThread();
    void Push();

    TestPushSource* source_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<REFERENCE_TIME> position_{0};
};

class TestInputPin final : public CBaseInputPin {
public:
    TestInputPin(CBaseFilter* filter, CCritSec* lock, const wchar_t* name);
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    HRESULT Receive(IMediaSample* sample) override { return CBaseInputPin::Receive(sample); }
};

class TestPushSource final : public CBaseFilter, public IFileSourceFilter, public IAMStreamSelect {
public:
    explicit TestPushSource(TestSourceOptions options = {});
    ~TestPushSource() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    // Inputs first, then outputs.
    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    HRESULT Load(LPCWSTR file, const AM_MEDIA_TYPE* mt) override;
    HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* mt) override;

    HRESULT Count(DWORD* count) override;
    HRESULT Info(long index, AM_MEDIA_TYPE** mediaType, DWORD* flags, DWORD* lcid, DWORD* group,
                 LPWSTR* name, IUnknown** object, IUnknown** extra) override;
    HRESULT Enable(long index, DWORD flags) override;

    TestSourcePin* Output(int i = 0) { return outputs_[static_cast<std::size_t>(i)].get(); }
    TestInputPin* Input(int i = 0) { return inputs_[static_cast<std::size_t>(i)].get(); }
    const TestSourceOptions& Options() const { return options_; }
    void ReleaseGate() { gate_.Set(); }
    CAMEvent& Gate() { return gate_; }
    std::atomic<int> selectorEnables{0};
    // How often GetCurFile, Count or Info was called while one of the outputs was connecting,
    // its filter's lock held: a downstream filter that asks then takes locks in the wrong order.
    std::atomic<int> askedWhileConnecting{0};
    std::atomic<int> connecting{0};

    // For the class table (no aggregation).
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);

private:
    void NoteAsked() { askedWhileConnecting += connecting > 0 ? 1 : 0; }
    CCritSec lock_;
    TestSourceOptions options_;
    std::vector<std::unique_ptr<TestInputPin>> inputs_;
    std::vector<std::unique_ptr<TestSourcePin>> outputs_;
    CAMEvent gate_{true, false};
};
