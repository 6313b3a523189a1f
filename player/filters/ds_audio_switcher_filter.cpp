/*
 * Narrows the general stream switcher to one kind of input by delegating its type check to the
 * shared PCM test.
 */
#include "player/filters/ds_audio_switcher_filter.h"

#include "platform/graph/graph_utils.h"
#include "player/filters/is_pcm_audio.h"

DsAudioSwitcherFilter::DsAudioSwitcherFilter(HRESULT* result)
    : CStreamSwitcherFilter(nullptr, result, CLSID_DsAudioSwitcherFilter) {}

HRESULT DsAudioSwitcherFilter::CheckMediaType(const CMediaType* mt) { return IsPcmAudio(mt); }
