#pragma once
// The sound system's output and input devices under the DirectSound enumeration calls: the sinks
// and the sources (monitors of sinks left out) of the PulseAudio server, in the server's order,
// each told by its description. No server is started; one that does not answer within two seconds
// counts as none. One query of the server lists both kinds: the call for the other kind that
// follows within two seconds answers from it. Any thread.

#include "platform/win_hresult.h"
#include "platform/win_structs.h"

// The guid is null; module is the device's name on the server. FALSE stops the enumeration.
using LPDSENUMCALLBACKW = BOOL (*)(GUID* guid, const wchar_t* description, const wchar_t* module,
                                   void* context);

// S_OK also when there is no server or no device; E_INVALIDARG without a callback.
HRESULT DirectSoundEnumerateW(LPDSENUMCALLBACKW callback, void* context);
HRESULT DirectSoundCaptureEnumerateW(LPDSENUMCALLBACKW callback, void* context);
