/*
 * Answers the parts of seeking that need no knowledge of the stream, with media time as the one
 * format and 1.0 as the one rate. The capability check and the combined readings are built on
 * GetCapabilities, GetCurrentPosition, GetStopPosition and GetDuration, which a derived class
 * supplies.
 */
#include "platform/graph/c_media_time_seeking.h"

HRESULT CMediaTimeSeeking::CheckCapabilities(DWORD* capabilities) {
    if (!capabilities) {
        return E_POINTER;
    }
    DWORD have = 0;
    GetCapabilities(&have);
    DWORD wanted = *capabilities;
    *capabilities &= have;
    // Asking for 0x5 where only 0x4 is there leaves 0x4 and gives S_FALSE; asking for nothing
    // gives S_OK.
    if (*capabilities == wanted) {
        return S_OK;
    }
    return *capabilities ? S_FALSE : E_FAIL;
}

HRESULT CMediaTimeSeeking::IsFormatSupported(const GUID* format) {
    if (!format) {
        return E_POINTER;
    }
    // S_FALSE is a success code, so callers must compare with S_OK; SetTimeFormat fails outright
    // for the same format.
    return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

HRESULT CMediaTimeSeeking::QueryPreferredFormat(GUID* format) { return GetTimeFormat(format); }

HRESULT CMediaTimeSeeking::GetTimeFormat(GUID* format) {
    if (!format) {
        return E_POINTER;
    }
    *format = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
}

HRESULT CMediaTimeSeeking::IsUsingTimeFormat(const GUID* format) {
    return IsFormatSupported(format);
}

HRESULT CMediaTimeSeeking::SetTimeFormat(const GUID* format) {
    if (!format) {
        return E_POINTER;
    }
    return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
}

HRESULT CMediaTimeSeeking::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat,
                                             LONGLONG source, const GUID* sourceFormat) {
    if (!target) {
        return E_POINTER;
    }
    // A null format stands for the current one, which is always media time, so the conversion is a
    // plain copy.
    auto media = [](const GUID* f) { return !f || *f == TIME_FORMAT_MEDIA_TIME; };
    if (!media(targetFormat) || !media(sourceFormat)) {
        return E_INVALIDARG;
    }
    *target = source;
    return S_OK;
}

HRESULT CMediaTimeSeeking::GetPositions(LONGLONG* current, LONGLONG* stop) {
    if (current) {
        GetCurrentPosition(current);
    }
    return stop ? GetStopPosition(stop) : S_OK;
}

HRESULT CMediaTimeSeeking::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
    if (earliest) {
        *earliest = 0;
    }
    return latest ? GetDuration(latest) : S_OK;
}

HRESULT CMediaTimeSeeking::SetRate(double rate) { return rate == 1.0 ? S_OK : E_NOTIMPL; }

HRESULT CMediaTimeSeeking::GetRate(double* rate) {
    if (!rate) {
        return E_POINTER;
    }
    *rate = 1.0;
    return S_OK;
}

HRESULT CMediaTimeSeeking::GetPreroll(LONGLONG* preroll) {
    if (!preroll) {
        return E_POINTER;
    }
    *preroll = 0;
    return S_OK;
}
