#pragma once
// The splitter's input: takes a byte stream (MEDIATYPE_Stream) from a pin that offers
// IAsyncReader, and has the splitter open it when the connection completes.

#include "platform/graph/c_base_pin.h"

class CLavSplitter;

class CLavSplitterInputPin final : public CBasePin {
public:
    CLavSplitterInputPin(CLavSplitter* filter, CCritSec* lock);

    HRESULT CheckMediaType(const CMediaType* mt) override;
    // The peer must be a reader.
    HRESULT CheckConnect(IPin* pin) override;
    // Fails when FFmpeg cannot read the stream, so the connection is refused.
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT BreakConnect() override;
    // Nothing is pushed into a pulling pin.
    HRESULT BeginFlush() override { return S_OK; }
    HRESULT EndFlush() override { return S_OK; }

private:
    CLavSplitter* splitter_;
};
