/*
 * Carries FFmpeg's codec parameters through a graph media type and back. MakeLavMediaType writes a
 * block of three parts: the standard header for video or audio (none for subtitles), a LavTrailer
 * with the parameters the header has no room for, and the codec's extra data. ParseLavMediaType
 * finds the trailer by the header's size, checks it and rebuilds the parameters from it alone, so
 * the header serves only those that read standard types. The codec id travels twice, in the
 * subtype and in the trailer, and the two must agree. Plain PCM types are built separately and
 * carry no trailer.
 */
#include "externals/lav/lav_media_types.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/graph/video_picture.h"

namespace {

// The subtype family: the codec id goes into Data1.
REELSMITH_GUID(kLavSubtypeBase, 0x00000000, 0x7D91, 0x4449, 0x84, 0x25, 0xEC, 0x8D, 0x29, 0x7E,
               0x76, 0x5E);

constexpr char kMagic[4] = {'Z', 'L', 'A', 'V'};
// Both limits hold when an audio type is made and again when a trailer is read, so a type made
// here is not refused for its channels or its rate.
constexpr int kMostChannels = 64;
constexpr int kHighestRate = 1536000;

#pragma pack(push, 1)
// Copied into and out of the format block byte for byte, hence the packing and the fixed-width
// fields. A change of a field needs the same change in TrailerOf and ParseLavMediaType; size lets
// the reader refuse a trailer of another length, but not one whose fields merely changed places.
struct LavTrailer {
    char magic[4];
    std::uint32_t size;
    std::int32_t codecType;
    std::int32_t codecId;
    std::uint32_t codecTag;
    std::int32_t format;
    std::int64_t bitRate;
    std::int32_t bitsPerCodedSample;
    std::int32_t bitsPerRawSample;
    std::int32_t profile;
    std::int32_t level;
    std::int32_t width;
    std::int32_t height;
    std::int32_t sarNum;
    std::int32_t sarDen;
    std::int32_t fieldOrder;
    std::int32_t colorRange;
    std::int32_t colorPrimaries;
    std::int32_t colorTrc;
    std::int32_t colorSpace;
    std::int32_t chromaLocation;
    std::int32_t videoDelay;
    std::int32_t sampleRate;
    std::int32_t channels;
    std::uint64_t channelMask;
    std::int32_t blockAlign;
    std::int32_t frameSize;
    std::int32_t initialPadding;
    std::int32_t trailingPadding;
    std::int32_t seekPreroll;
    std::uint32_t extradataSize;
};
#pragma pack(pop)

LavTrailer TrailerOf(const AVCodecParameters& par) {
    LavTrailer t{};
    std::memcpy(t.magic, kMagic, sizeof kMagic);
    t.size = sizeof t;
    t.codecType = par.codec_type;
    t.codecId = par.codec_id;
    t.codecTag = par.codec_tag;
    t.format = par.format;
    t.bitRate = par.bit_rate;
    t.bitsPerCodedSample = par.bits_per_coded_sample;
    t.bitsPerRawSample = par.bits_per_raw_sample;
    t.profile = par.profile;
    t.level = par.level;
    t.width = par.width;
    t.height = par.height;
    t.sarNum = par.sample_aspect_ratio.num;
    t.sarDen = par.sample_aspect_ratio.den;
    t.fieldOrder = par.field_order;
    t.colorRange = par.color_range;
    t.colorPrimaries = par.color_primaries;
    t.colorTrc = par.color_trc;
    t.colorSpace = par.color_space;
    t.chromaLocation = par.chroma_location;
    t.videoDelay = par.video_delay;
    t.sampleRate = par.sample_rate;
    t.channels = par.ch_layout.nb_channels;
    // Only a native-order layout has a mask. Any other order is sent as 0, and the reader then
    // takes FFmpeg's default layout for the channel count.
    t.channelMask = par.ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? par.ch_layout.u.mask : 0;
    t.blockAlign = par.block_align;
    t.frameSize = par.frame_size;
    t.initialPadding = par.initial_padding;
    t.trailingPadding = par.trailing_padding;
    t.seekPreroll = par.seek_preroll;
    // Zero when the pointer is null, whatever the size says, so SetBlock never copies from null.
    t.extradataSize = par.extradata && par.extradata_size > 0
                          ? static_cast<std::uint32_t>(par.extradata_size)
                          : 0;
    return t;
}

// Appends the trailer and the extra data after a header of headerSize bytes.
bool SetBlock(CMediaType* mt, const void* header, std::size_t headerSize,
              const AVCodecParameters& par) {
    LavTrailer trailer = TrailerOf(par);
    std::size_t total = headerSize + sizeof trailer + trailer.extradataSize;
    // The total is kept to half of ULONG's range, so the cast for AllocFormatBuffer cannot cut it
    // short.
    if (total > std::numeric_limits<ULONG>::max() / 2) {
        return false;
    }
    BYTE* block = mt->AllocFormatBuffer(static_cast<ULONG>(total));
    if (!block) {
        return false;
    }
    if (headerSize) {
        std::memcpy(block, header, headerSize);
    }
    std::memcpy(block + headerSize, &trailer, sizeof trailer);
    if (trailer.extradataSize) {
        std::memcpy(block + headerSize + sizeof trailer, par.extradata, trailer.extradataSize);
    }
    return true;
}

// Refuses a picture without a size or with a side above kLargestPictureSide, the bound the parser
// applies too. The type's other fields are filled in before the block is allocated, so after a
// false return mt may be half made.
bool MakeVideoType(const AVStream& stream, CMediaType* mt) {
    const AVCodecParameters& par = *stream.codecpar;
    if (par.width <= 0 || par.height <= 0 || par.width > kLargestPictureSide ||
        par.height > kLargestPictureSide) {
        return false;
    }
    VIDEOINFOHEADER2 info{};
    info.rcSource = RECT{0, 0, par.width, par.height};
    info.rcTarget = info.rcSource;
    info.dwBitRate = static_cast<DWORD>(
        std::min<int64_t>(std::max<int64_t>(par.bit_rate, 0), 0xFFFFFFFF));
    // The average rate is preferred, r_frame_rate stands in for it. 25/1 gives 10000000 * 1 / 25 =
    // 400000 units a frame, 30000/1001 gives 333667; with neither rate known the field stays 0.
    AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
        info.AvgTimePerFrame = av_rescale(UNITS, rate.den, rate.num);
    }
    PictureAspect(par.width, par.height, par.sample_aspect_ratio, &info.dwPictAspectRatioX,
                  &info.dwPictAspectRatioY);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = par.width;
    info.bmiHeader.biHeight = par.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(
        par.bits_per_coded_sample > 0 ? par.bits_per_coded_sample : 24);
    info.bmiHeader.biCompression = par.codec_tag;
    mt->majortype = MEDIATYPE_Video;
    mt->subtype = LavSubtype(par.codec_id);
    mt->formattype = FORMAT_VideoInfo2;
    mt->bFixedSizeSamples = FALSE;
    mt->bTemporalCompression = TRUE;
    mt->lSampleSize = 0;
    return SetBlock(mt, &info, sizeof info, par);
}

bool MakeAudioType(const AVStream& stream, CMediaType* mt) {
    const AVCodecParameters& par = *stream.codecpar;
    int channels = par.ch_layout.nb_channels;
    if (channels <= 0 || channels > kMostChannels || par.sample_rate <= 0 ||
        par.sample_rate > kHighestRate) {
        return false;
    }
    // What follows the WAVEFORMATEX is announced in cbSize, a 16-bit field, so trailer and extra
    // data together may take 65535 bytes at most; a stream with more gets no type.
    std::size_t extra = sizeof(LavTrailer) + (par.extradata_size > 0 ? par.extradata_size : 0);
    if (extra > 0xFFFF) {
        return false;
    }
    WAVEFORMATEX wave{};
    // wFormatTag has 16 bits, and WAVE_FORMAT_EXTENSIBLE would promise a longer header than the
    // one written here. Such tags, and a missing one, become 0xFFFF; the trailer keeps the full
    // tag.
    wave.wFormatTag = par.codec_tag > 0 && par.codec_tag < WAVE_FORMAT_EXTENSIBLE
                          ? static_cast<WORD>(par.codec_tag)
                          : 0xFFFF;
    wave.nChannels = static_cast<WORD>(channels);
    wave.nSamplesPerSec = static_cast<DWORD>(par.sample_rate);
    // Bits to bytes: a bit rate of 128000 gives 16000. A negative rate becomes 0.
    wave.nAvgBytesPerSec = static_cast<DWORD>(
        std::min<int64_t>(std::max<int64_t>(par.bit_rate / 8, 0), 0xFFFFFFFF));
    wave.nBlockAlign = static_cast<WORD>(std::clamp(par.block_align, 0, 0xFFFF));
    wave.wBitsPerSample = static_cast<WORD>(std::clamp(par.bits_per_coded_sample, 0, 0xFFFF));
    wave.cbSize = static_cast<WORD>(extra);
    mt->majortype = MEDIATYPE_Audio;
    mt->subtype = LavSubtype(par.codec_id);
    mt->formattype = FORMAT_WaveFormatEx;
    mt->bFixedSizeSamples = FALSE;
    mt->bTemporalCompression = FALSE;
    mt->lSampleSize = 0;
    return SetBlock(mt, &wave, sizeof wave, par);
}

}  // namespace

GUID LavSubtype(AVCodecID codec) {
    GUID g = kLavSubtypeBase;
    g.Data1 = static_cast<DWORD>(codec);
    return g;
}

// Compares the subtype with Data1 cleared, so every value of Data1 passes, even one that is no
// codec of FFmpeg's; ParseLavMediaType looks the id up for that reason. codec is left alone on
// false.
bool LavCodecOf(const GUID& subtype, AVCodecID* codec) {
    GUID base = subtype;
    base.Data1 = 0;
    if (base != kLavSubtypeBase) {
        return false;
    }
    *codec = static_cast<AVCodecID>(subtype.Data1);
    return true;
}

bool MakeLavMediaType(const AVStream& stream, CMediaType* mt) {
    *mt = CMediaType();
    switch (stream.codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO: return MakeVideoType(stream, mt);
    case AVMEDIA_TYPE_AUDIO: return MakeAudioType(stream, mt);
    case AVMEDIA_TYPE_SUBTITLE:
        mt->majortype = MEDIATYPE_Subtitle;
        mt->subtype = LavSubtype(stream.codecpar->codec_id);
        // No header comes first: the trailer starts at the block's first byte, as the parser
        // expects for this format type.
        mt->formattype = FORMAT_LavCodec;
        return SetBlock(mt, nullptr, 0, *stream.codecpar);
    default: return false;
    }
}

// Takes only these four little-endian integer formats, 1 to 8 channels and 1000 to 384000 Hz; for
// anything else mt stays as it was. Above two channels the extensible form is used, since only it
// has room for the channel mask; for mono and stereo the mask is dropped.
bool MakePcmMediaType(const AVCodecParameters& par, CMediaType* mt) {
    int bits = 0;
    switch (par.codec_id) {
    case AV_CODEC_ID_PCM_U8: bits = 8; break;
    case AV_CODEC_ID_PCM_S16LE: bits = 16; break;
    case AV_CODEC_ID_PCM_S24LE: bits = 24; break;
    case AV_CODEC_ID_PCM_S32LE: bits = 32; break;
    default: return false;
    }
    int channels = par.ch_layout.nb_channels;
    if (channels < 1 || channels > 8 || par.sample_rate < 1000 || par.sample_rate > 384000) {
        return false;
    }
    uint64_t mask = par.ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? par.ch_layout.u.mask : 0;
    *mt = PcmMediaType(par.sample_rate, channels, bits, mask, channels > 2);
    return true;
}

CMediaType PcmMediaType(int rate, int channels, int bits, uint64_t mask, bool extensible) {
    WAVEFORMATEXTENSIBLE wave{};
    wave.Format.wFormatTag = extensible ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_PCM;
    wave.Format.nChannels = static_cast<WORD>(channels);
    wave.Format.nSamplesPerSec = static_cast<DWORD>(rate);
    wave.Format.wBitsPerSample = static_cast<WORD>(bits);
    // One sample of every channel: 2 channels of 16 bits give 4 bytes, and at 48000 Hz 192000
    // bytes a second; 6 channels of 24 bits give 18 and 864000.
    wave.Format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    wave.Format.nAvgBytesPerSec = wave.Format.nSamplesPerSec * wave.Format.nBlockAlign;
    // The plain form hands over only the leading WAVEFORMATEX of the structure, with cbSize still
    // 0.
    std::size_t size = sizeof(WAVEFORMATEX);
    if (extensible) {
        wave.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
        wave.Samples.wValidBitsPerSample = static_cast<WORD>(bits);
        wave.dwChannelMask = static_cast<DWORD>(mask);
        wave.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
        size = sizeof(WAVEFORMATEXTENSIBLE);
    }
    CMediaType mt(&MEDIATYPE_Audio);
    mt.subtype = MEDIASUBTYPE_PCM;
    mt.formattype = FORMAT_WaveFormatEx;
    mt.bFixedSizeSamples = TRUE;
    mt.bTemporalCompression = FALSE;
    mt.lSampleSize = wave.Format.nBlockAlign;
    mt.SetFormat(reinterpret_cast<const BYTE*>(&wave), static_cast<ULONG>(size));
    return mt;
}

// Display aspect as a reduced fraction, the picture's sides times the sample aspect: 720x576 with
// 16:15 gives 11520:8640, so 4:3. An unknown sample aspect counts as square, so 1920x1080 gives
// 16:9. The products are taken in 64 bits, and av_reduce approximates a ratio whose terms would
// still exceed 1 << 20.
void PictureAspect(int width, int height, AVRational sar, DWORD* x, DWORD* y) {
    if (sar.num <= 0 || sar.den <= 0) {
        sar = AVRational{1, 1};
    }
    int num = 0;
    int den = 0;
    av_reduce(&num, &den, static_cast<int64_t>(width) * sar.num,
              static_cast<int64_t>(height) * sar.den, 1 << 20);
    *x = static_cast<DWORD>(num);
    *y = static_cast<DWORD>(den);
}

// par must be an initialised structure, as its old extra data and channel layout are freed here.
// Every check on the block comes before the first write, so a refused type leaves par untouched;
// only running out of memory returns false with the old extra data already gone.
bool ParseLavMediaType(const AM_MEDIA_TYPE& mt, AVCodecParameters* par) {
    AVCodecID codec = AV_CODEC_ID_NONE;
    if (!LavCodecOf(mt.subtype, &codec) || !mt.pbFormat) {
        return false;
    }
    std::size_t header = 0;
    if (mt.majortype == MEDIATYPE_Video && mt.formattype == FORMAT_VideoInfo2) {
        header = sizeof(VIDEOINFOHEADER2);
    } else if (mt.majortype == MEDIATYPE_Audio && mt.formattype == FORMAT_WaveFormatEx) {
        header = sizeof(WAVEFORMATEX);
    } else if (mt.majortype == MEDIATYPE_Subtitle && mt.formattype == FORMAT_LavCodec) {
        header = 0;
    } else {
        return false;
    }
    // Must come before the subtraction below, which is unsigned and would wrap round for a shorter
    // block.
    if (mt.cbFormat < header + sizeof(LavTrailer)) {
        return false;
    }
    LavTrailer t;
    std::memcpy(&t, mt.pbFormat + header, sizeof t);
    const std::size_t left = mt.cbFormat - header - sizeof t;
    // The extra data has to fit in what is left of the block, and its size in the int that FFmpeg
    // keeps it in. Bytes beyond it are ignored.
    if (std::memcmp(t.magic, kMagic, sizeof kMagic) != 0 || t.size != sizeof t ||
        t.codecId != codec || t.extradataSize > left ||
        t.extradataSize > static_cast<std::uint32_t>(std::numeric_limits<int>::max()) ||
        !avcodec_descriptor_get(codec) || t.width < 0 || t.height < 0 ||
        t.width > kLargestPictureSide || t.height > kLargestPictureSide || t.channels < 0 ||
        t.channels > kMostChannels || t.sampleRate < 0 || t.sampleRate > kHighestRate) {
        return false;
    }
    av_freep(&par->extradata);
    par->extradata_size = 0;
    if (t.extradataSize) {
        // FFmpeg's parsers may read past the end of extra data, so it needs this zeroed padding,
        // which extradata_size does not count.
        par->extradata = static_cast<uint8_t*>(
            av_mallocz(t.extradataSize + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!par->extradata) {
            return false;
        }
        std::memcpy(par->extradata, mt.pbFormat + header + sizeof t, t.extradataSize);
        par->extradata_size = static_cast<int>(t.extradataSize);
    }
    par->codec_type = static_cast<AVMediaType>(t.codecType);
    par->codec_id = codec;
    par->codec_tag = t.codecTag;
    par->format = t.format;
    par->bit_rate = t.bitRate;
    par->bits_per_coded_sample = t.bitsPerCodedSample;
    par->bits_per_raw_sample = t.bitsPerRawSample;
    par->profile = t.profile;
    par->level = t.level;
    par->width = t.width;
    par->height = t.height;
    par->sample_aspect_ratio = AVRational{t.sarNum, t.sarDen};
    par->field_order = static_cast<AVFieldOrder>(t.fieldOrder);
    par->color_range = static_cast<AVColorRange>(t.colorRange);
    par->color_primaries = static_cast<AVColorPrimaries>(t.colorPrimaries);
    par->color_trc = static_cast<AVColorTransferCharacteristic>(t.colorTrc);
    par->color_space = static_cast<AVColorSpace>(t.colorSpace);
    par->chroma_location = static_cast<AVChromaLocation>(t.chromaLocation);
    par->video_delay = t.videoDelay;
    par->sample_rate = t.sampleRate;
    av_channel_layout_uninit(&par->ch_layout);
    // The mask is used only when it names as many speakers as there are channels: 0x3F has six
    // bits and suits 6 channels, while 0x3 with 6 channels falls to the default layout for six.
    // Without channels the layout stays empty.
    if (t.channelMask && av_popcount64(t.channelMask) == t.channels) {
        av_channel_layout_from_mask(&par->ch_layout, t.channelMask);
    } else if (t.channels > 0) {
        av_channel_layout_default(&par->ch_layout, t.channels);
    }
    par->block_align = t.blockAlign;
    par->frame_size = t.frameSize;
    par->initial_padding = t.initialPadding;
    par->trailing_padding = t.trailingPadding;
    par->seek_preroll = t.seekPreroll;
    return true;
}
