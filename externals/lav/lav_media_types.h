#pragma once
// The media types between the splitter and the decoders. A stream's type names its FFmpeg codec
// in a subtype of our own (the codec id in the GUID's first field) and carries its codec
// parameters: the standard header of its kind (VIDEOINFOHEADER2, WAVEFORMATEX), then a trailer
// of ours, then the codec's extra data. Subtitles carry the trailer alone. PCM that the renderer
// plays as it is also gets the plain PCM type, so no decoder is needed for it.

#include "externals/lav/lav_libav.h"
#include "platform/graph/c_media_type.h"

// The format type of a subtitle stream's block.
REELSMITH_GUID(FORMAT_LavCodec, 0xF9756903, 0xA6DE, 0x422C, 0x95, 0x81, 0x19, 0xFF, 0x88, 0x73,
               0xE3, 0x16);

GUID LavSubtype(AVCodecID codec);
// False for a subtype that is not one of ours.
bool LavCodecOf(const GUID& subtype, AVCodecID* codec);

// The type of a stream's packets; false for a stream of no kind we pass on (data, attachments).
bool MakeLavMediaType(const AVStream& stream, CMediaType* mt);
// The plain PCM type of an integer PCM stream of up to 8 channels; false for any other stream.
bool MakePcmMediaType(const AVCodecParameters& par, CMediaType* mt);
// Integer PCM with fixed-size samples: WAVE_FORMAT_PCM, or the extensible form with the channel
// mask (of FFmpeg's native order; 0 when unknown).
CMediaType PcmMediaType(int rate, int channels, int bits, uint64_t mask, bool extensible);
// The shape of a picture of pixels sar wide (x:y, reduced); square pixels for an unknown sar.
void PictureAspect(int width, int height, AVRational sar, DWORD* x, DWORD* y);
// The codec parameters a type of ours carries, extra data included; false for a type of another
// kind or one whose blocks are inconsistent (sizes beyond the format, unknown codec).
bool ParseLavMediaType(const AM_MEDIA_TYPE& mt, AVCodecParameters* par);
