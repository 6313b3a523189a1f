#pragma once
// A filter with one input and one output that turns each input sample into one output sample.
// The derived class decides the types, the buffer sizes and the transform itself.

#include <memory>

#include "platform/graph/c_base_filter.h"
#include "platform/graph/c_media_type.h"

class CTransformInputPin;
class CTransformOutputPin;

class CTransformFilter : public CBaseFilter {
public:
    CTransformFilter(const wchar_t* name, IUnknown* outer, REFCLSID clsid);
    ~CTransformFilter() override;

    int GetPinCount() override { return 2; }
    // 0: the input "XForm In", 1: the output "XForm Out"; both made on the first request.
    CBasePin* GetPin(int n) override;
    HRESULT Stop() override;
    HRESULT Pause() override;

    // The derived class's decisions.
    virtual HRESULT Transform(IMediaSample* in, IMediaSample* out);
    virtual HRESULT CheckInputType(const CMediaType* mt) = 0;
    virtual HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) = 0;
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) = 0;
    virtual HRESULT GetMediaType(int position, CMediaType* mt) = 0;

    // Streaming hooks, with their defaults.
    virtual HRESULT StartStreaming() { return S_OK; }
    virtual HRESULT StopStreaming() { return S_OK; }
    virtual HRESULT SetMediaType(PIN_DIRECTION, const CMediaType*) { return S_OK; }
    virtual HRESULT CheckConnect(PIN_DIRECTION, IPin*) { return S_OK; }
    virtual HRESULT BreakConnect(PIN_DIRECTION) { return S_OK; }
    virtual HRESULT CompleteConnect(PIN_DIRECTION, IPin*) { return S_OK; }
    // Streaming thread: Transform and deliver; a Transform result of S_FALSE drops the sample.
    virtual HRESULT Receive(IMediaSample* sample);
    virtual HRESULT EndOfStream();
    virtual HRESULT BeginFlush();
    virtual HRESULT EndFlush();
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

    // The pins exist once anything has asked for them, which every connection does; streaming
    // threads then read them without the state lock.
    CTransformInputPin* InputPin() {
        if (!m_pInput) {
            GetPin(0);
        }
        return m_pInput.get();
    }
    CTransformOutputPin* OutputPin() {
        if (!m_pOutput) {
            GetPin(1);
        }
        return m_pOutput.get();
    }

protected:
    // An output buffer with the input's times and flags. The caller releases *out.
    HRESULT InitializeOutputSample(IMediaSample* sample, IMediaSample** out);

    CCritSec m_csFilter;
    CCritSec m_csReceive;
    std::unique_ptr<CTransformInputPin> m_pInput;
    std::unique_ptr<CTransformOutputPin> m_pOutput;
    bool m_bSampleSkipped = false;

    friend class CTransformInputPin;
};
