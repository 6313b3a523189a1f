#pragma once
// Seeking of a filter that does not seek itself (a transform, a renderer): every IMediaSeeking
// and IMediaPosition call goes to the pin upstream of its input pin. E_NOTIMPL when that pin is
// unconnected or does not seek. Usually aggregated into the filter or its output pin. A filter
// with several inputs chooses where readings come from and where settings go by overriding
// Upstream and SetUpstream.

#include <functional>

#include "platform/graph/c_media_position.h"
#include "platform/graph/com_ptr.h"

class CPosPassThru : public CMediaPosition, public IMediaSeeking {
public:
    // pin: the input pin whose upstream peer seeks; not referenced (its filter owns us).
    CPosPassThru(const wchar_t* name, IUnknown* outer, HRESULT* result, IPin* pin);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT GetCapabilities(DWORD* capabilities) override;
    HRESULT CheckCapabilities(DWORD* capabilities) override;
    HRESULT IsFormatSupported(const GUID* format) override;
    HRESULT QueryPreferredFormat(GUID* format) override;
    HRESULT GetTimeFormat(GUID* format) override;
    HRESULT IsUsingTimeFormat(const GUID* format) override;
    HRESULT SetTimeFormat(const GUID* format) override;
    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                              const GUID* sourceFormat) override;
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                         DWORD stopFlags) override;
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
    HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    HRESULT SetRate(double rate) override;
    HRESULT GetRate(double* rate) override;
    HRESULT GetPreroll(LONGLONG* preroll) override;

    HRESULT get_Duration(REFTIME* length) override;
    HRESULT put_CurrentPosition(REFTIME time) override;
    HRESULT get_CurrentPosition(REFTIME* time) override;
    HRESULT get_StopTime(REFTIME* time) override;
    HRESULT put_StopTime(REFTIME time) override;
    HRESULT get_PrerollTime(REFTIME* time) override;
    HRESULT put_PrerollTime(REFTIME time) override;
    HRESULT put_Rate(double rate) override;
    HRESULT get_Rate(double* rate) override;
    HRESULT CanSeekForward(long* can) override;
    HRESULT CanSeekBackward(long* can) override;

protected:
    // For a subclass that overrides Upstream and SetUpstream.
    CPosPassThru(const wchar_t* name, IUnknown* outer);

    // Where readings come from: the upstream peer's seeking interface; empty when there is none.
    virtual ComPtr<IMediaSeeking> Upstream();
    // Calls set on each seeking interface a setting goes to (here: Upstream's) and returns the
    // result of the one readings come from; E_NOTIMPL when that one was not called.
    virtual HRESULT SetUpstream(const std::function<HRESULT(IMediaSeeking*)>& set);
    HRESULT GetSeconds(HRESULT (IMediaSeeking::*read)(LONGLONG*), REFTIME* out);

private:
    IPin* pin_;
};
