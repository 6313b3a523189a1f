#include "player/filters/c_stream_switcher_pass_thru.h"

#include "player/filters/c_stream_switcher_filter.h"
#include "player/filters/c_stream_switcher_input_pin.h"

CStreamSwitcherPassThru::CStreamSwitcherPassThru(IUnknown* outer, HRESULT* result, CStreamSwitcherFilter* filter)
    : CMediaPosition(L"stream switcher seeking", outer), filter_(filter)
{
    if (result) {
        *result = S_OK;
    }
}

HRESULT CStreamSwitcherPassThru::NonDelegatingQueryInterface(REFIID iid, void** out)
{
    if (iid == IID_IMediaSeeking) {
        return GetInterface(static_cast<IMediaSeeking*>(this), out);
    }
    return CMediaPosition::NonDelegatingQueryInterface(iid, out);
}

template <class T>
ComPtr<T> CStreamSwitcherPassThru::ActiveUpstream()
{
    CStreamSwitcherInputPin* active = filter_->ActiveInput();
    if (!active) {
        return {};
    }
    ComPtr<IPin> upstream;
    if (FAILED(active->ConnectedTo(upstream.Out()))) {
        return {};
    }
    return upstream.As<T>();
}

template <class T, class F>
HRESULT CStreamSwitcherPassThru::SetOnAll(F set)
{
    HRESULT result = E_NOTIMPL;
    CStreamSwitcherInputPin* active = filter_->ActiveInput();
    for (CStreamSwitcherInputPin* input : filter_->Inputs()) {
        ComPtr<IPin> upstream;
        if (FAILED(input->ConnectedTo(upstream.Out()))) {
            continue;
        }
        ComPtr<T> target = upstream.As<T>();
        if (!target) {
            continue;
        }
        HRESULT hr = set(target.Get());
        if (input == active) {
            result = hr;
        }
    }
    return result;
}

#define REELSMITH_READ(type, call)                          \
    ComPtr<type> upstream = ActiveUpstream<type>();         \
    if (!upstream) {                                        \
        return E_NOTIMPL;                                   \
    }                                                       \
    return upstream->call

HRESULT CStreamSwitcherPassThru::GetCapabilities(DWORD* c) { REELSMITH_READ(IMediaSeeking, GetCapabilities(c)); }
HRESULT CStreamSwitcherPassThru::CheckCapabilities(DWORD* c) { REELSMITH_READ(IMediaSeeking, CheckCapabilities(c)); }
HRESULT CStreamSwitcherPassThru::IsFormatSupported(const GUID* f) { REELSMITH_READ(IMediaSeeking, IsFormatSupported(f)); }
HRESULT CStreamSwitcherPassThru::QueryPreferredFormat(GUID* f) { REELSMITH_READ(IMediaSeeking, QueryPreferredFormat(f)); }
HRESULT CStreamSwitcherPassThru::GetTimeFormat(GUID* f) { REELSMITH_READ(IMediaSeeking, GetTimeFormat(f)); }
HRESULT CStreamSwitcherPassThru::IsUsingTimeFormat(const GUID* f) { REELSMITH_READ(IMediaSeeking, IsUsingTimeFormat(f)); }
HRESULT CStreamSwitcherPassThru::SetTimeFormat(const GUID* f) { REELSMITH_READ(IMediaSeeking, SetTimeFormat(f)); }
HRESULT CStreamSwitcherPassThru::GetDuration(LONGLONG* d) { REELSMITH_READ(IMediaSeeking, GetDuration(d)); }
HRESULT CStreamSwitcherPassThru::GetStopPosition(LONGLONG* s) { REELSMITH_READ(IMediaSeeking, GetStopPosition(s)); }
HRESULT CStreamSwitcherPassThru::GetCurrentPosition(LONGLONG* c) { REELSMITH_READ(IMediaSeeking, GetCurrentPosition(c)); }
HRESULT CStreamSwitcherPassThru::ConvertTimeFormat(LONGLONG* t, const GUID* tf, LONGLONG s, const GUID* sf)
{
    REELSMITH_READ(IMediaSeeking, ConvertTimeFormat(t, tf, s, sf));
}
HRESULT CStreamSwitcherPassThru::GetPositions(LONGLONG* c, LONGLONG* s) { REELSMITH_READ(IMediaSeeking, GetPositions(c, s)); }
HRESULT CStreamSwitcherPassThru::GetAvailable(LONGLONG* e, LONGLONG* l) { REELSMITH_READ(IMediaSeeking, GetAvailable(e, l)); }
HRESULT CStreamSwitcherPassThru::GetRate(double* r) { REELSMITH_READ(IMediaSeeking, GetRate(r)); }
HRESULT CStreamSwitcherPassThru::GetPreroll(LONGLONG* p) { REELSMITH_READ(IMediaSeeking, GetPreroll(p)); }
HRESULT CStreamSwitcherPassThru::get_Duration(REFTIME* l) { REELSMITH_READ(IMediaPosition, get_Duration(l)); }
HRESULT CStreamSwitcherPassThru::get_CurrentPosition(REFTIME* t) { REELSMITH_READ(IMediaPosition, get_CurrentPosition(t)); }
HRESULT CStreamSwitcherPassThru::get_StopTime(REFTIME* t) { REELSMITH_READ(IMediaPosition, get_StopTime(t)); }
HRESULT CStreamSwitcherPassThru::get_PrerollTime(REFTIME* t) { REELSMITH_READ(IMediaPosition, get_PrerollTime(t)); }
HRESULT CStreamSwitcherPassThru::get_Rate(double* r) { REELSMITH_READ(IMediaPosition, get_Rate(r)); }
HRESULT CStreamSwitcherPassThru::CanSeekForward(long* c) { REELSMITH_READ(IMediaPosition, CanSeekForward(c)); }
HRESULT CStreamSwitcherPassThru::CanSeekBackward(long* c) { REELSMITH_READ(IMediaPosition, CanSeekBackward(c)); }

#undef REELSMITH_READ

HRESULT CStreamSwitcherPassThru::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags)
{
    return SetOnAll<IMediaSeeking>([&](IMediaSeeking* s) {
        // Each upstream pin may adjust the positions it is given; each gets the caller's values.
        LONGLONG c = current ? *current : 0;
        LONGLONG e = stop ? *stop : 0;
        return s->SetPositions(current ? &c : nullptr, currentFlags, stop ? &e : nullptr, stopFlags);
    });
}

HRESULT CStreamSwitcherPassThru::SetRate(double rate)
{
    if (rate == 0.0) {
        return E_INVALIDARG;
    }
    return SetOnAll<IMediaSeeking>([&](IMediaSeeking* s) { return s->SetRate(rate); });
}

HRESULT CStreamSwitcherPassThru::put_CurrentPosition(REFTIME time)
{
    return SetOnAll<IMediaPosition>([&](IMediaPosition* p) { return p->put_CurrentPosition(time); });
}

HRESULT CStreamSwitcherPassThru::put_StopTime(REFTIME time)
{
    return SetOnAll<IMediaPosition>([&](IMediaPosition* p) { return p->put_StopTime(time); });
}

HRESULT CStreamSwitcherPassThru::put_PrerollTime(REFTIME time)
{
    return SetOnAll<IMediaPosition>([&](IMediaPosition* p) { return p->put_PrerollTime(time); });
}

HRESULT CStreamSwitcherPassThru::put_Rate(double rate)
{
    if (rate == 0.0) {
        return E_INVALIDARG;
    }
    return SetOnAll<IMediaPosition>([&](IMediaPosition* p) { return p->put_Rate(rate); });
}
