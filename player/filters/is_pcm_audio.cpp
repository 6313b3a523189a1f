/*
 * Judges a media type from the outside in, GUIDs first, then block length, then format tag, so
 * each read is covered by an earlier check.
 */
#include "player/filters/is_pcm_audio.h"

#include <cstring>

HRESULT IsPcmAudio(const AM_MEDIA_TYPE* type) {
    if (!type || type->majortype != MEDIATYPE_Audio || type->subtype != MEDIASUBTYPE_PCM ||
        type->formattype != FORMAT_WaveFormatEx) {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    // The format block comes from another filter: read only what it really holds.
    if (!type->pbFormat || type->cbFormat < sizeof(WAVEFORMATEX)) {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    WAVEFORMATEX format;
    std::memcpy(&format, type->pbFormat, sizeof format);
    if (format.wFormatTag == WAVE_FORMAT_PCM) {
        return S_OK;
    }
    // The extensible tag leaves the sample kind to SubFormat, which lies beyond the 18 bytes
    // checked so far, so the larger size is tested before the second copy.
    if (format.wFormatTag != WAVE_FORMAT_EXTENSIBLE ||
        type->cbFormat < sizeof(WAVEFORMATEXTENSIBLE)) {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    WAVEFORMATEXTENSIBLE extensible;
    std::memcpy(&extensible, type->pbFormat, sizeof extensible);
    return extensible.SubFormat == KSDATAFORMAT_SUBTYPE_PCM ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}
