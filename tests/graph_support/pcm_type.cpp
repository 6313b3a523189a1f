/*
 * Builds complete media types so that tests need not fill in wave formats by hand. The extensible
 * variant starts from the plain PCM one and replaces its format block.
 */
#include "tests/graph_support/pcm_type.h"

#include <cstring>

CMediaType MakePcmType(int sampleRate, int channels, int bits) {
    CMediaType mt(&MEDIATYPE_Audio);
    mt.SetSubtype(&MEDIASUBTYPE_PCM);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    WAVEFORMATEX wf{};
    wf.wFormatTag = WAVE_FORMAT_PCM;
    wf.nChannels = static_cast<WORD>(channels);
    wf.nSamplesPerSec = static_cast<DWORD>(sampleRate);
    wf.wBitsPerSample = static_cast<WORD>(bits);
    // Bytes for one sample of all channels: 2 channels of 16 bits give 4, and at 8000 Hz that
    // makes 32000 bytes per second.
    wf.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
    mt.SetFormat(reinterpret_cast<const BYTE*>(&wf), sizeof wf);
    mt.SetSampleSize(wf.nBlockAlign);
    return mt;
}

// The media type's own subtype stays PCM whatever subFormat is; only the format block carries
// subFormat.
CMediaType MakeExtensibleType(const GUID& subFormat, int sampleRate, int channels, int bits) {
    CMediaType mt = MakePcmType(sampleRate, channels, bits);
    WAVEFORMATEXTENSIBLE wfx{};
    std::memcpy(&wfx.Format, mt.Format(), sizeof(WAVEFORMATEX));
    wfx.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    // cbSize counts just the bytes that follow the WAVEFORMATEX part.
    wfx.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    wfx.Samples.wValidBitsPerSample = static_cast<WORD>(bits);
    wfx.dwChannelMask = 3;
    wfx.SubFormat = subFormat;
    mt.SetFormat(reinterpret_cast<const BYTE*>(&wfx), sizeof wfx);
    return mt;
}

CMediaType MakeBareType(const GUID& major, const GUID& subtype) {
    CMediaType mt(&major);
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&FORMAT_None);
    return mt;
}
