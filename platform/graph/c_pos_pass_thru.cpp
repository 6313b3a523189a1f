/*
 * Passes seeking calls on to whatever is connected to pin_. The forwarding macro and GetSeconds
 * find the peer through Upstream, while SetPositions and SetRate go through SetUpstream, so a
 * subclass can redirect the two paths separately. The IMediaPosition methods are built on the
 * IMediaSeeking ones and convert between seconds and 100 ns units. The peer is looked up anew on
 * each call and not cached, so a reconnected pin needs no notice here.
 */
#include "platform/graph/c_pos_pass_thru.h"

CPosPassThru::CPosPassThru(const wchar_t* name, IUnknown* outer, HRESULT* result, IPin* pin)
    : CMediaPosition(name, outer), pin_(pin) {
    if (result) {
        *result = pin ? S_OK : E_POINTER;
    }
}

// With a null pin_ the base Upstream finds nothing, so calls end in E_NOTIMPL until a subclass
// supplies its own peers.
CPosPassThru::CPosPassThru(const wchar_t* name, IUnknown* outer)
    : CMediaPosition(name, outer), pin_(nullptr) {}

HRESULT CPosPassThru::NonDelegatingQueryInterface(REFIID iid, void** out) {
    // IMediaSeeking is answered here because CMediaPosition does not derive this class's second
    // base; other requests go on to it.
    if (iid == IID_IMediaSeeking) {
        return GetInterface(static_cast<IMediaSeeking*>(this), out);
    }
    return CMediaPosition::NonDelegatingQueryInterface(iid, out);
}

ComPtr<IMediaSeeking> CPosPassThru::Upstream() {
    ComPtr<IPin> connected;
    if (!pin_ || FAILED(pin_->ConnectedTo(connected.Out()))) {
        return {};
    }
    // Empty when the connected pin has no IMediaSeeking, which callers treat like an unconnected
    // pin.
    return connected.As<IMediaSeeking>();
}

HRESULT CPosPassThru::SetUpstream(const std::function<HRESULT(IMediaSeeking*)>& set) {
    ComPtr<IMediaSeeking> upstream = Upstream();
    if (!upstream) {
        return E_NOTIMPL;
    }
    return set(upstream.Get());
}

// Expands to a whole function body: it declares a local and returns, so nothing can follow it. The
// ComPtr holds the peer until the call is over. Commas inside the call's own parentheses do not
// split the macro argument.
#define REELSMITH_FORWARD(call)                  \
    ComPtr<IMediaSeeking> upstream = Upstream(); \
    if (!upstream) {                             \
        return E_NOTIMPL;                        \
    }                                            \
    return upstream->call

HRESULT CPosPassThru::GetCapabilities(DWORD* c) { REELSMITH_FORWARD(GetCapabilities(c)); }
HRESULT CPosPassThru::CheckCapabilities(DWORD* c) { REELSMITH_FORWARD(CheckCapabilities(c)); }
HRESULT CPosPassThru::IsFormatSupported(const GUID* f) { REELSMITH_FORWARD(IsFormatSupported(f)); }
HRESULT CPosPassThru::QueryPreferredFormat(GUID* f) { REELSMITH_FORWARD(QueryPreferredFormat(f)); }
HRESULT CPosPassThru::GetTimeFormat(GUID* f) { REELSMITH_FORWARD(GetTimeFormat(f)); }
HRESULT CPosPassThru::IsUsingTimeFormat(const GUID* f) { REELSMITH_FORWARD(IsUsingTimeFormat(f)); }
HRESULT CPosPassThru::SetTimeFormat(const GUID* f) { REELSMITH_FORWARD(SetTimeFormat(f)); }
HRESULT CPosPassThru::GetDuration(LONGLONG* d) { REELSMITH_FORWARD(GetDuration(d)); }
HRESULT CPosPassThru::GetStopPosition(LONGLONG* s) { REELSMITH_FORWARD(GetStopPosition(s)); }
HRESULT CPosPassThru::GetCurrentPosition(LONGLONG* c) { REELSMITH_FORWARD(GetCurrentPosition(c)); }
HRESULT CPosPassThru::ConvertTimeFormat(LONGLONG* t, const GUID* tf, LONGLONG s, const GUID* sf) {
    REELSMITH_FORWARD(ConvertTimeFormat(t, tf, s, sf));
}
HRESULT CPosPassThru::GetPositions(LONGLONG* c, LONGLONG* s) {
    REELSMITH_FORWARD(GetPositions(c, s));
}
HRESULT CPosPassThru::GetAvailable(LONGLONG* e, LONGLONG* l) {
    REELSMITH_FORWARD(GetAvailable(e, l));
}
HRESULT CPosPassThru::GetRate(double* r) { REELSMITH_FORWARD(GetRate(r)); }
HRESULT CPosPassThru::GetPreroll(LONGLONG* p) { REELSMITH_FORWARD(GetPreroll(p)); }

#undef REELSMITH_FORWARD

HRESULT CPosPassThru::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                   DWORD stopFlags) {
    return SetUpstream([&](IMediaSeeking* s) {
        // Each upstream pin gets the caller's values, whatever another one made of its copy.
        LONGLONG c = current ? *current : 0;
        LONGLONG e = stop ? *stop : 0;
        // A null pointer stays null, so upstream can tell an omitted position from position 0.
        return s->SetPositions(current ? &c : nullptr, currentFlags, stop ? &e : nullptr,
                               stopFlags);
    });
}

HRESULT CPosPassThru::SetRate(double rate) {
    return SetUpstream([&](IMediaSeeking* s) { return s->SetRate(rate); });
}

// Takes the IMediaSeeking getter as a member pointer, so the four readings below share one lookup
// and conversion. The value is read as 100 ns units, which requires upstream to use
// TIME_FORMAT_MEDIA_TIME: 25000000 becomes 2.5 seconds. On failure *out is left untouched.
HRESULT CPosPassThru::GetSeconds(HRESULT (IMediaSeeking::*read)(LONGLONG*), REFTIME* out) {
    if (!out) {
        return E_POINTER;
    }
    ComPtr<IMediaSeeking> upstream = Upstream();
    if (!upstream) {
        return E_NOTIMPL;
    }
    LONGLONG value = 0;
    HRESULT hr = (upstream.Get()->*read)(&value);
    if (SUCCEEDED(hr)) {
        *out = static_cast<double>(value) / UNITS;
    }
    return hr;
}

HRESULT CPosPassThru::get_Duration(REFTIME* length) {
    return GetSeconds(&IMediaSeeking::GetDuration, length);
}
HRESULT CPosPassThru::get_CurrentPosition(REFTIME* t) {
    return GetSeconds(&IMediaSeeking::GetCurrentPosition, t);
}
HRESULT CPosPassThru::get_StopTime(REFTIME* t) {
    return GetSeconds(&IMediaSeeking::GetStopPosition, t);
}
HRESULT CPosPassThru::get_PrerollTime(REFTIME* t) {
    return GetSeconds(&IMediaSeeking::GetPreroll, t);
}

HRESULT CPosPassThru::put_CurrentPosition(REFTIME time) {
    // Seconds to 100 ns units: 1.5 becomes 15000000. The cast cuts off a remaining fraction
    // towards zero. The stop position stays as it is through AM_SEEKING_NoPositioning.
    LONGLONG position = static_cast<LONGLONG>(time * UNITS);
    return SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                        AM_SEEKING_NoPositioning);
}

HRESULT CPosPassThru::put_StopTime(REFTIME time) {
    LONGLONG stop = static_cast<LONGLONG>(time * UNITS);
    // The mirror image of put_CurrentPosition: the current position is left alone and just the
    // stop moves.
    return SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop, AM_SEEKING_AbsolutePositioning);
}

// IMediaSeeking can read the preroll but has no call to set it, so there is nothing to forward to.
HRESULT CPosPassThru::put_PrerollTime(REFTIME) { return E_NOTIMPL; }
HRESULT CPosPassThru::put_Rate(double rate) { return SetRate(rate); }
HRESULT CPosPassThru::get_Rate(double* rate) { return GetRate(rate); }

HRESULT CPosPassThru::CanSeekForward(long* can) {
    if (!can) {
        return E_POINTER;
    }
    // Asks about a single capability. S_OK means that it is present and gives -1, the Automation
    // value for true; other results give 0.
    DWORD caps = AM_SEEKING_CanSeekForwards;
    HRESULT hr = CheckCapabilities(&caps);
    *can = hr == S_OK ? -1 : 0;
    // E_FAIL is how CheckCapabilities says that none of the requested capabilities exist. That is
    // a valid "no" here, so it becomes S_OK with 0. Other errors, such as E_NOTIMPL without a
    // peer, are returned.
    return SUCCEEDED(hr) || hr == E_FAIL ? S_OK : hr;
}

HRESULT CPosPassThru::CanSeekBackward(long* can) {
    if (!can) {
        return E_POINTER;
    }
    // Same scheme as CanSeekForward, with the backward capability as the one bit asked for.
    DWORD caps = AM_SEEKING_CanSeekBackwards;
    HRESULT hr = CheckCapabilities(&caps);
    *can = hr == S_OK ? -1 : 0;
    return SUCCEEDED(hr) || hr == E_FAIL ? S_OK : hr;
}
