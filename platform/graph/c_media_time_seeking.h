#pragma once
// The part of IMediaSeeking that is the same for every seeker working in media time (100 ns units)
// at the normal rate only: the time formats, the capability check, the rate and the combined
// readings. A derived class answers the capabilities, the positions and the seeking itself.

#include "platform/graph/graph_interfaces.h"

class CMediaTimeSeeking : public IMediaSeeking {
public:
    // S_OK when all asked for are there, S_FALSE when some, E_FAIL when none (*capabilities keeps
    // those that are).
    HRESULT CheckCapabilities(DWORD* capabilities) override;
    // TIME_FORMAT_MEDIA_TIME only.
    HRESULT IsFormatSupported(const GUID* format) override;
    HRESULT QueryPreferredFormat(GUID* format) override;
    HRESULT GetTimeFormat(GUID* format) override;
    HRESULT IsUsingTimeFormat(const GUID* format) override;
    HRESULT SetTimeFormat(const GUID* format) override;
    HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                              const GUID* sourceFormat) override;
    // The current and the stop position, each when asked for.
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
    // From 0 to the duration.
    HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    // 1.0 only; E_NOTIMPL for another rate.
    HRESULT SetRate(double rate) override;
    HRESULT GetRate(double* rate) override;
    HRESULT GetPreroll(LONGLONG* preroll) override;

protected:
    ~CMediaTimeSeeking() = default;
};
