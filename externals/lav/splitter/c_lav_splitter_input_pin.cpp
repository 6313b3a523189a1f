/*
 * Hooks the splitter up to a byte source: the peer is asked for IAsyncReader when it is checked
 * and again when the connection completes, and the splitter has to open that reader before the
 * base class completes the connection.
 */
#include "externals/lav/splitter/c_lav_splitter_input_pin.h"

#include "externals/lav/lav_log.h"
#include "externals/lav/splitter/c_lav_splitter.h"

CLavSplitterInputPin::CLavSplitterInputPin(CLavSplitter* filter, CCritSec* lock)
    : CBasePin(L"splitter input", filter, lock, nullptr, L"Input", PINDIR_INPUT),
      splitter_(filter) {}

HRESULT CLavSplitterInputPin::CheckMediaType(const CMediaType* mt) {
    return mt && mt->majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CLavSplitterInputPin::CheckConnect(IPin* pin) {
    HRESULT hr = CBasePin::CheckConnect(pin);
    if (FAILED(hr)) {
        return hr;
    }
    ComPtr<IAsyncReader> reader = QueryAs<IAsyncReader>(pin);
    return reader ? S_OK : E_NOINTERFACE;
}

HRESULT CLavSplitterInputPin::CompleteConnect(IPin* receivePin) {
    ComPtr<IAsyncReader> reader = QueryAs<IAsyncReader>(receivePin);
    if (!reader) {
        return E_NOINTERFACE;
    }
    HRESULT hr = splitter_->OpenReader(reader.Get(), SourceFileOf(receivePin));
    return FAILED(hr) ? hr : CBasePin::CompleteConnect(receivePin);
}

HRESULT CLavSplitterInputPin::BreakConnect() {
    // The reverse of the order in CompleteConnect: the splitter closes first, then the base class
    // breaks the connection.
    splitter_->CloseReader();
    return CBasePin::BreakConnect();
}
