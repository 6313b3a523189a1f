#pragma once
// Seeking of the switcher's output: readings come from the active input's upstream pin, settings
// go to the upstream pins of every connected input (the active one's result is returned). Part
// of the output pin, whose references it shares.

#include "platform/graph/c_media_position.h"
#include "platform/graph/com_ptr.h"

class CStreamSwitcherFilter;

class CStreamSwitcherPassThru : public CMediaPosition, public IMediaSeeking {
public:
    CStreamSwitcherPassThru(IUnknown* outer, HRESULT* result, CStreamSwitcherFilter* filter);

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

private:
    // The active input's upstream interface; empty without an active connected input.
    template <class T>
    ComPtr<T> ActiveUpstream();
    // Calls set on every connected input's upstream interface; the active one's result, or
    // E_NOTIMPL when it was not called.
    template <class T, class F>
    HRESULT SetOnAll(F set);

    CStreamSwitcherFilter* filter_;
};
