#pragma once
// The media-type test the audio filters share: integer PCM described by a wave format block.

#include "platform/graph/graph_types.h"

// S_OK for audio with the PCM subtype and a wave format block whose tag is PCM, or extensible
// with the PCM sub-format; VFW_E_TYPE_NOT_ACCEPTED for anything else, including a missing or
// short format block and floating-point PCM.
HRESULT IsPcmAudio(const AM_MEDIA_TYPE* type);
