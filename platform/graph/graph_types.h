/*
 * Supplies the constants and memory layouts that filters, pins and the code driving them must
 * agree on bit for bit. A connection is described by an AM_MEDIA_TYPE, whose formattype selects
 * the structure behind pbFormat: a wave format for audio, one of the two video headers for video.
 * Samples then travel in allocator buffers, with flags telling which of their fields hold. Times
 * are REFERENCE_TIME counts of 100 ns throughout, with UNITS and MILLISECONDS for conversion.
 */
#pragma once
// Result codes, GUIDs and plain structures of the filter graph: media types, formats, allocator
// properties, pin and filter information, states and events.

#include "platform/graph/com_base.h"
#include "platform/win_sync.h"

// Result codes of the graph, with the values callers compare.
inline constexpr HRESULT VFW_S_NO_MORE_ITEMS = 0x00040103;
// The VFW_S codes have the top bit clear, so SUCCEEDED accepts them; a caller that cares about the
// difference must compare the value. Here the filter did join the graph, but under a changed name,
// whereas VFW_E_DUPLICATE_NAME is a refusal.
inline constexpr HRESULT VFW_S_DUPLICATE_NAME = 0x0004022D;
// The state change is still under way: the call succeeded, yet the reported state isn't settled.
inline constexpr HRESULT VFW_S_STATE_INTERMEDIATE = 0x00040237;
inline constexpr HRESULT VFW_S_PARTIAL_RENDER = 0x00040242;
// A paused filter reports this when it can't deliver data while paused, as live sources do, so
// waiting for a first sample would not end.
inline constexpr HRESULT VFW_S_CANT_CUE = 0x00040268;
// The sample's start time is valid and its stop time isn't.
inline constexpr HRESULT VFW_S_NO_STOP_TIME = 0x00040270;
// The VFW_E values have the top bit set, which exceeds a positive signed 32-bit number, hence the
// unsigned literal passed through the macro.
inline constexpr HRESULT VFW_E_TIMEOUT = MAKE_HRESULT_VALUE(0x8004022Eu);
inline constexpr HRESULT VFW_E_INVALIDMEDIATYPE = MAKE_HRESULT_VALUE(0x80040200u);
// The collection changed during enumeration; the enumerator has to be reset, and items gathered so
// far discarded, before going on.
inline constexpr HRESULT VFW_E_ENUM_OUT_OF_SYNC = MAKE_HRESULT_VALUE(0x80040203u);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = MAKE_HRESULT_VALUE(0x80040204u);
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = MAKE_HRESULT_VALUE(0x80040207u);
inline constexpr HRESULT VFW_E_INVALID_DIRECTION = MAKE_HRESULT_VALUE(0x80040208u);
inline constexpr HRESULT VFW_E_NOT_CONNECTED = MAKE_HRESULT_VALUE(0x80040209u);
inline constexpr HRESULT VFW_E_NO_ALLOCATOR = MAKE_HRESULT_VALUE(0x8004020Au);
inline constexpr HRESULT VFW_E_RUNTIME_ERROR = MAKE_HRESULT_VALUE(0x8004020Bu);
inline constexpr HRESULT VFW_E_BUFFER_NOTSET = MAKE_HRESULT_VALUE(0x8004020Cu);
inline constexpr HRESULT VFW_E_BUFFER_OVERFLOW = MAKE_HRESULT_VALUE(0x8004020Du);
inline constexpr HRESULT VFW_E_BADALIGN = MAKE_HRESULT_VALUE(0x8004020Eu);
inline constexpr HRESULT VFW_E_ALREADY_COMMITTED = MAKE_HRESULT_VALUE(0x8004020Fu);
inline constexpr HRESULT VFW_E_BUFFERS_OUTSTANDING = MAKE_HRESULT_VALUE(0x80040210u);
// Buffers can be obtained only between Commit and Decommit of the allocator.
inline constexpr HRESULT VFW_E_NOT_COMMITTED = MAKE_HRESULT_VALUE(0x80040211u);
inline constexpr HRESULT VFW_E_SIZENOTSET = MAKE_HRESULT_VALUE(0x80040212u);
inline constexpr HRESULT VFW_E_NO_CLOCK = MAKE_HRESULT_VALUE(0x80040213u);
inline constexpr HRESULT VFW_E_NOT_FOUND = MAKE_HRESULT_VALUE(0x80040216u);
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = MAKE_HRESULT_VALUE(0x80040217u);
inline constexpr HRESULT VFW_E_CANNOT_RENDER = MAKE_HRESULT_VALUE(0x80040218u);
inline constexpr HRESULT VFW_E_NOT_STOPPED = MAKE_HRESULT_VALUE(0x80040224u);
inline constexpr HRESULT VFW_E_WRONG_STATE = MAKE_HRESULT_VALUE(0x80040227u);
inline constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = MAKE_HRESULT_VALUE(0x8004022Au);
inline constexpr HRESULT VFW_E_CANNOT_LOAD_SOURCE_FILTER = MAKE_HRESULT_VALUE(0x80040241u);
inline constexpr HRESULT VFW_E_SAMPLE_TIME_NOT_SET = MAKE_HRESULT_VALUE(0x80040249u);
inline constexpr HRESULT VFW_E_MEDIA_TIME_NOT_SET = MAKE_HRESULT_VALUE(0x80040251u);
inline constexpr HRESULT VFW_E_NO_DECOMPRESSOR = MAKE_HRESULT_VALUE(0x80040255u);
inline constexpr HRESULT VFW_E_NOT_IN_GRAPH = MAKE_HRESULT_VALUE(0x8004025Fu);
inline constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = MAKE_HRESULT_VALUE(0x80040265u);
inline constexpr HRESULT VFW_E_DUPLICATE_NAME = MAKE_HRESULT_VALUE(0x8004022Cu);

// Leaves out the final semicolon, which each use supplies. Being inline, a constant is one object
// across all the sources that include this header, with no separate definition to link.
#define REELSMITH_GUID(name, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
    inline constexpr GUID name {                                         \
        d1, d2, d3, { b0, b1, b2, b3, b4, b5, b6, b7 }                   \
    }

// Media types: the major types are FourCCs in the base GUID.
REELSMITH_GUID(MEDIATYPE_Video, 0x73646976, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38,
               0x9B, 0x71);
REELSMITH_GUID(MEDIATYPE_Audio, 0x73647561, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38,
               0x9B, 0x71);
REELSMITH_GUID(MEDIATYPE_Text, 0x73747874, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B,
               0x71);
// Stream and Subtitle have GUIDs of their own, outside the FourCC base, so no FourCC can be read
// from their first field.
REELSMITH_GUID(MEDIATYPE_Stream, 0xE436EB83, 0x524F, 0x11CE, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B,
               0xA7, 0x70);
REELSMITH_GUID(MEDIATYPE_Subtitle, 0xE487EB08, 0x6B26, 0x4BE9, 0x9D, 0xD3, 0x99, 0x34, 0x34, 0xD3,
               0x13, 0xFD);
// For these two subtypes the first field is the wave format tag: 1 matches WAVE_FORMAT_PCM and 3
// matches WAVE_FORMAT_IEEE_FLOAT, with the rest of the base GUID unchanged.
REELSMITH_GUID(MEDIASUBTYPE_PCM, 0x00000001, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38,
               0x9B, 0x71);
REELSMITH_GUID(MEDIASUBTYPE_IEEE_FLOAT, 0x00000003, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00,
               0x38, 0x9B, 0x71);
// Second names for the same values, used in WAVEFORMATEXTENSIBLE::SubFormat; comparing against
// either name gives the same result.
inline constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = MEDIASUBTYPE_PCM;
inline constexpr GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = MEDIASUBTYPE_IEEE_FLOAT;
// A format GUID tells how to read pbFormat: this one means VIDEOINFOHEADER. Check it together with
// cbFormat before casting, as the block may be absent or too short.
REELSMITH_GUID(FORMAT_VideoInfo, 0x05589F80, 0xC356, 0x11CE, 0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55,
               0x59, 0x5A);
REELSMITH_GUID(FORMAT_WaveFormatEx, 0x05589F81, 0xC356, 0x11CE, 0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55,
               0x59, 0x5A);
REELSMITH_GUID(FORMAT_VideoInfo2, 0xF72A76A0, 0xEB0A, 0x11D0, 0xAC, 0xE4, 0x00, 0x00, 0xC0, 0xCC,
               0x16, 0xBA);
REELSMITH_GUID(FORMAT_None, 0x0F6417D6, 0xC318, 0x11D0, 0xA4, 0x3F, 0x00, 0xA0, 0xC9, 0x22, 0x31,
               0x96);

// Time formats of IMediaSeeking.
REELSMITH_GUID(TIME_FORMAT_NONE, 0x00000000, 0x0000, 0x0000, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
               0x00, 0x00);
REELSMITH_GUID(TIME_FORMAT_FRAME, 0x7B785570, 0x8C82, 0x11CF, 0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC,
               0x74, 0xF6);
REELSMITH_GUID(TIME_FORMAT_SAMPLE, 0x7B785572, 0x8C82, 0x11CF, 0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC,
               0x74, 0xF6);
// Positions in this format are in 100 ns units, so 10000000 is one second. GetSeekingTime switches
// to it for the reading and then back.
REELSMITH_GUID(TIME_FORMAT_MEDIA_TIME, 0x7B785574, 0x8C82, 0x11CF, 0xBC, 0x0C, 0x00, 0xAA, 0x00,
               0xAC, 0x74, 0xF6);

// Uncompressed video: 32-bit BGRX rows, and planar 4:2:0 YUV.
REELSMITH_GUID(MEDIASUBTYPE_RGB32, 0xE436EB7E, 0x524F, 0x11CE, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B,
               0xA7, 0x70);
// Also a FourCC in the base GUID: 0x30323449 taken from its low byte up is 49 34 32 30, the
// characters I420.
REELSMITH_GUID(MEDIASUBTYPE_I420, 0x30323449, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38,
               0x9B, 0x71);

// Classes of the framework.
REELSMITH_GUID(CLSID_FilterGraph, 0xE436EBB3, 0x524F, 0x11CE, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B,
               0xA7, 0x70);
REELSMITH_GUID(CLSID_SystemClock, 0xE436EBB1, 0x524F, 0x11CE, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B,
               0xA7, 0x70);
// The system's filters: the file source of byte streams, the audio renderer, the windowless video
// renderer.
REELSMITH_GUID(CLSID_AsyncReader, 0xE436EBB5, 0x524F, 0x11CE, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B,
               0xA7, 0x70);
REELSMITH_GUID(CLSID_DSoundRender, 0x79376820, 0x07D0, 0x11CF, 0xA2, 0x4D, 0x00, 0x20, 0xAF, 0xD7,
               0x97, 0x67);
REELSMITH_GUID(CLSID_VideoMixingRenderer9, 0x51B4ABF3, 0x748F, 0x4E3B, 0xA2, 0x76, 0xC8, 0x28, 0x33,
               0x0E, 0x92, 0x6A);
// The splitter and decoder libraries (lav/ beside the program): the splitter library serves two.
REELSMITH_GUID(CLSID_LAVSplitterSource, 0xB98D13E7, 0x55DB, 0x4385, 0xA3, 0x3D, 0x09, 0xFD, 0x1B,
               0xA2, 0x63, 0x38);
REELSMITH_GUID(CLSID_LAVSplitter, 0x171252A0, 0x8820, 0x4AFE, 0x9D, 0xF8, 0x5C, 0x92, 0xB2, 0xD6,
               0x6B, 0x04);
REELSMITH_GUID(CLSID_LAVVideo, 0xEE30215D, 0x164F, 0x4A92, 0xA4, 0xEB, 0x9D, 0x4C, 0x13, 0x39, 0x0F,
               0x9F);
REELSMITH_GUID(CLSID_LAVAudio, 0xE8E73B6B, 0x4CB3, 0x44A4, 0xBE, 0x99, 0x4F, 0x7B, 0xCB, 0x96, 0xE4,
               0x91);

inline constexpr WORD WAVE_FORMAT_PCM = 1;
inline constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 3;
// Says only that the block is a WAVEFORMATEXTENSIBLE; the real encoding is in SubFormat.
inline constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

#pragma pack(push, 1)
// Byte packing makes this 18 bytes (2+2+4+4+2+2+2). Natural alignment would round it up to 20 and
// shift whatever follows it in a format block.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    // For PCM this is nSamplesPerSec * nBlockAlign: 48000 * 4 = 192000.
    DWORD nAvgBytesPerSec;
    // Bytes of one sample across all channels; for PCM, nChannels * wBitsPerSample / 8, so 16-bit
    // stereo gives 4.
    WORD nBlockAlign;
    WORD wBitsPerSample;
    // Bytes of extra data after this structure, not counting the structure itself.
    WORD cbSize;
};
// Begins with the plain header, so a WAVEFORMATEX pointer may be cast to it once the tag is
// WAVE_FORMAT_EXTENSIBLE and cbSize is at least 22, the packed size of the added fields (2+4+16).
struct WAVEFORMATEXTENSIBLE {
    WAVEFORMATEX Format;
    // One WORD whose meaning depends on the format. For PCM it is the count of significant bits,
    // such as 24 in a 32-bit container.
    union {
        WORD wValidBitsPerSample;
        WORD wSamplesPerBlock;
        WORD wReserved;
    } Samples;
    // One bit per speaker position; the interleaved channels follow the order of the set bits,
    // lowest first.
    DWORD dwChannelMask;
    GUID SubFormat;
};
#pragma pack(pop)

struct VIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    // Duration of one frame in 100 ns units: 25 frames per second give 400000. Guard against zero
    // before dividing to get a rate.
    REFERENCE_TIME AvgTimePerFrame;
    // Kept last because colour masks, a palette or codec data may follow it, which makes cbFormat
    // larger than the structure. For RGB a positive biHeight means bottom-up rows.
    BITMAPINFOHEADER bmiHeader;
};
// Matches VIDEOINFOHEADER up to AvgTimePerFrame, then adds six DWORDs, so bmiHeader lies 24 bytes
// further on. Reading it through the wrong structure yields garbage dimensions.
struct VIDEOINFOHEADER2 {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    DWORD dwInterlaceFlags;
    DWORD dwCopyProtectFlags;
    // Shape of the displayed picture, such as 16 by 9, which can differ from the ratio of the
    // pixel dimensions.
    DWORD dwPictAspectRatioX;
    DWORD dwPictAspectRatioY;
    DWORD dwControlFlags;
    DWORD dwReserved2;
    BITMAPINFOHEADER bmiHeader;
};

struct IUnknown;
// Plain data: assigning it copies the two pointers without duplicating the format block or adding
// a reference. Exactly one holder must therefore free the contents, with FreeMediaType for a local
// structure or DeleteMediaType when the structure itself was allocated too.
struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    // Meaningful when bFixedSizeSamples is set.
    ULONG lSampleSize;
    GUID formattype;
    IUnknown* pUnk;
    ULONG cbFormat;
    BYTE* pbFormat;  // task memory
};

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };
// A graph moves between stopped and running by way of paused, where buffers are committed and
// renderers get their first sample.
enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };
using OAFilterState = long;

// Name lengths include the terminator, leaving 127 characters of text.
inline constexpr int MAX_PIN_NAME = 128;
inline constexpr int MAX_FILTER_NAME = 128;

struct IBaseFilter;
struct IFilterGraph;
struct PIN_INFO {
    IBaseFilter* pFilter;  // with a reference the caller releases
    PIN_DIRECTION dir;
    WCHAR achName[MAX_PIN_NAME];
};
struct FILTER_INFO {
    WCHAR achName[MAX_FILTER_NAME];
    IFilterGraph* pGraph;  // with a reference the caller releases, null outside a graph
};

// What two pins negotiate before buffers exist. cbBuffer leaves out the prefix, so 4096 with a
// prefix of 16 needs 4112 bytes per buffer before alignment.
struct ALLOCATOR_PROPERTIES {
    long cBuffers;
    long cbBuffer;
    long cbAlign;
    long cbPrefix;
};

// Flags of IMemAllocator::GetBuffer.
inline constexpr DWORD AM_GBF_PREVFRAMESKIPPED = 1;
inline constexpr DWORD AM_GBF_NOTASYNCPOINT = 2;
// Makes GetBuffer fail at once when no buffer is free, instead of blocking until one is released.
inline constexpr DWORD AM_GBF_NOWAIT = 4;

// Sample flags of AM_SAMPLE2_PROPERTIES.
inline constexpr DWORD AM_SAMPLE_SPLICEPOINT = 0x1;
inline constexpr DWORD AM_SAMPLE_PREROLL = 0x2;
inline constexpr DWORD AM_SAMPLE_DATADISCONTINUITY = 0x4;
// Says that the sample carries a new media type; without it pMediaType is null.
inline constexpr DWORD AM_SAMPLE_TYPECHANGED = 0x8;
inline constexpr DWORD AM_SAMPLE_TIMEVALID = 0x10;
inline constexpr DWORD AM_SAMPLE_TIMEDISCONTINUITY = 0x40;
// Separate from AM_SAMPLE_TIMEVALID, since a sample may have a start and no stop: 0x10 alone makes
// tStart usable, 0x110 both times.
inline constexpr DWORD AM_SAMPLE_STOPVALID = 0x100;
inline constexpr DWORD AM_STREAM_MEDIA = 0;
inline constexpr DWORD AM_STREAM_CONTROL = 1;

// One sample's properties moved in a single call. The pointers refer to memory of the sample, so a
// reader must not free them or keep them after releasing it.
struct AM_SAMPLE2_PROPERTIES {
    DWORD cbData;
    DWORD dwTypeSpecificFlags;
    DWORD dwSampleFlags;
    // Bytes of valid data, at most cbBuffer, which is the capacity.
    LONG lActual;
    REFERENCE_TIME tStart;
    REFERENCE_TIME tStop;
    DWORD dwStreamId;
    AM_MEDIA_TYPE* pMediaType;
    BYTE* pbBuffer;
    LONG cbBuffer;
};

enum QualityMessageType { Famine = 0, Flood = 1 };
struct Quality {
    QualityMessageType Type;
    // Requested rate in thousandths: 1000 keeps it, 800 asks for 80 percent.
    long Proportion;
    REFERENCE_TIME Late;
    REFERENCE_TIME TimeStamp;
};

// Seeking capabilities and positioning flags.
inline constexpr DWORD AM_SEEKING_CanSeekAbsolute = 0x1;
inline constexpr DWORD AM_SEEKING_CanSeekForwards = 0x2;
inline constexpr DWORD AM_SEEKING_CanSeekBackwards = 0x4;
inline constexpr DWORD AM_SEEKING_CanGetCurrentPos = 0x8;
inline constexpr DWORD AM_SEEKING_CanGetStopPos = 0x10;
inline constexpr DWORD AM_SEEKING_CanGetDuration = 0x20;
inline constexpr DWORD AM_SEEKING_NoPositioning = 0x0;
// The positioning values fill a two-bit field and aren't independent flags: incremental is 3,
// which also contains the bits of absolute and relative. Mask with AM_SEEKING_PositioningBitsMask
// and compare for equality; testing a single bit would mistake incremental for absolute.
inline constexpr DWORD AM_SEEKING_AbsolutePositioning = 0x1;
inline constexpr DWORD AM_SEEKING_RelativePositioning = 0x2;
inline constexpr DWORD AM_SEEKING_IncrementalPositioning = 0x3;
inline constexpr DWORD AM_SEEKING_PositioningBitsMask = 0x3;

// Stream selection flags.
inline constexpr DWORD AMSTREAMSELECTINFO_ENABLED = 0x1;
inline constexpr DWORD AMSTREAMSELECTINFO_EXCLUSIVE = 0x2;
// Selects this stream and turns off the others in its group; passing 0 instead turns the group
// off.
inline constexpr DWORD AMSTREAMSELECTENABLE_ENABLE = 0x1;
inline constexpr DWORD AMSTREAMSELECTENABLE_ENABLEALL = 0x2;

// Graph events.
inline constexpr long EC_COMPLETE = 0x01;
inline constexpr long EC_USERABORT = 0x02;
inline constexpr long EC_ERRORABORT = 0x03;
inline constexpr long EC_VIDEO_SIZE_CHANGED = 0x0A;
inline constexpr long EC_QUALITY_CHANGE = 0x0B;
inline constexpr long EC_LENGTH_CHANGED = 0x1E;

inline constexpr REFERENCE_TIME UNITS = 10000000;  // 100 ns units per second
// 100 ns units per millisecond: 40 * MILLISECONDS is 400000, the same as UNITS / 25.
inline constexpr REFERENCE_TIME MILLISECONDS = 10000;
