#pragma once
// Media types for tests: PCM audio in its plain and extensible descriptions, and a made-up
// compressed type.

#include "platform/graph/c_media_type.h"

CMediaType MakePcmType(int sampleRate = 8000, int channels = 1, int bits = 16);
CMediaType MakeExtensibleType(const GUID& subFormat, int sampleRate = 8000, int channels = 2,
                              int bits = 16);
// A major type with a subtype and no format block.
CMediaType MakeBareType(const GUID& major, const GUID& subtype);

// A compressed subtype nothing but the tests' converters take.
REELSMITH_GUID(MEDIASUBTYPE_TestCompressed, 0x5A1E0001, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44,
               0x55, 0x55, 0x66, 0x66);
