#pragma once
// Seeking of a filter that does not seek itself (a transform, a renderer): every IMediaSeeking
// and IMediaPosition call goes to the pin upstream of its input pin. E_NOTIMPL when that pin is
// unconnected or does not seek. Usually aggregated into the filter or its output pin.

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
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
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
    // The upstream peer's seeking interface; empty when there is none.
    ComPtr<IMediaSeeking> Upstream();
    HRESULT GetSeconds(HRESULT (IMediaSeeking::*read)(LONGLONG*), REFTIME* out);

private:
    IPin* pin_;
};
