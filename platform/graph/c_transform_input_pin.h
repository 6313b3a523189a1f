/*
 * Declares the pin through which samples enter a transform filter. Overriding the type, connection
 * and streaming steps lets the filter take part in each of them.
 */
#pragma once
// The input of a CTransformFilter: its checks and stream calls go to the filter.

#include "platform/graph/c_base_input_pin.h"

class CTransformFilter;

class CTransformInputPin : public CBaseInputPin {
public:
    CTransformInputPin(const wchar_t* objectName, CTransformFilter* filter, HRESULT* result,
                       const wchar_t* name);

    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT SetMediaType(const CMediaType* mt) override;
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

private:
    // Held as a raw pointer with no destructor here to release it, so the pin relies on the filter
    // being alive whenever it is called.
    CTransformFilter* filter_;
};
