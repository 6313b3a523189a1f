/*
 * Builds playlist items from a path, or from an opened provider track, and filters items by the
 * program's key. The provider form starts from the file form, which sets path, size, time and
 * duration, and then adds tags and audio properties. Values that could not be found out are mostly
 * left absent instead of being stored as empty or negative.
 */
#include "playlist/playlist_item_factory.h"

#include "app/component_accessor.h"
#include "app/i_zo_program_info.h"
#include "app/path_utils.h"
#include "app/text_convert.h"
#include "playlist/media_value_format.h"
#include "playlist/provider_track.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct FileFacts {
    bool haveSize = false;
    std::int64_t size = 0;
    bool haveCreation = false;
    std::uint64_t creationFileTime = 0;
};

// Converts Unix time to a count of 100-nanosecond steps since 1601. For 1 second and 500
// nanoseconds after the start of 1970 it gives 11644473601 * 10000000 + 5 = 116444736010000005.
std::uint64_t ToFileTime(std::int64_t seconds, std::uint32_t nanoseconds) {
    constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
    std::int64_t since1601 = seconds + kSecondsFrom1601To1970;
    // A time before 1601 would turn into a huge number in the unsigned cast below.
    if (since1601 < 0) return 0;
    return static_cast<std::uint64_t>(since1601) * 10000000u + nanoseconds / 100u;
}

// The birth time where the file system keeps one; otherwise the last modification, the nearest a
// Linux file system offers.
FileFacts ExamineFile(const std::wstring& path) {
    FileFacts facts;
    struct statx info {};
    std::string native = WideToUtf8(path);
    // Without a usable path or a successful statx both flags stay false, and the caller then sets
    // neither size nor time. Flags of 0 make statx follow symbolic links, so the facts are those
    // of the target.
    if (native.empty() ||
        statx(AT_FDCWD, native.c_str(), 0, STATX_SIZE | STATX_BTIME | STATX_MTIME, &info) != 0)
        return facts;
    // Asking for a value does not guarantee it: stx_mask tells which ones the file system
    // delivered.
    if (info.stx_mask & STATX_SIZE) {
        facts.haveSize = true;
        facts.size = static_cast<std::int64_t>(info.stx_size);
    }
    if (info.stx_mask & STATX_BTIME) {
        facts.haveCreation = true;
        facts.creationFileTime = ToFileTime(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
    } else if (info.stx_mask & STATX_MTIME) {
        facts.haveCreation = true;
        facts.creationFileTime = ToFileTime(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    }
    return facts;
}

void StoreTag(PlaylistItem& item, ProviderTrack& track, int index, MetaType code) {
    std::wstring text;
    // A result of 0 counts as success; an absent or empty tag leaves the field unset.
    if (track.GetTag(index, text) == 0 && !text.empty()) item.meta.Set(code, text);
}

}  // namespace

PlaylistItemPtr MakeFilePlaylistItem(const std::wstring& path, double durationSeconds,
                                     std::int32_t kind) {
    auto item = std::make_shared<PlaylistItem>();
    item->kind = kind;
    SetPathMeta(item->meta, path);
    // The item keeps the path as given, while the file is examined under the path without its cue
    // track prefix.
    FileFacts facts = ExamineFile(StripCueTrackPrefix(path));
    if (facts.haveSize) SetFileSizeMeta(item->meta, facts.size);
    if (facts.haveCreation) SetCreationTimeMeta(item->meta, facts.creationFileTime);
    // A negative duration stands for unknown and leaves the field out; 0 is stored.
    if (durationSeconds >= 0) SetDurationMeta(item->meta, durationSeconds);
    return item;
}

PlaylistItemPtr MakeProviderPlaylistItem(ProviderTrack& track) {
    PlaylistItemPtr item = MakeFilePlaylistItem(track.GetPath(2), track.GetDurationSeconds(),
                                                kPlaylistItemFile);
    // Pairs the provider's tag index with the field that receives it. The indexes follow the
    // provider's numbering, not the order of MetaType, so a changed number silently fills the
    // wrong field.
    static const std::pair<int, MetaType> kTags[] = {
        {0, MetaType::Title},        {2, MetaType::TrackArtist},  {1, MetaType::Album},
        {3, MetaType::AlbumArtist},  {5, MetaType::Genre},        {4, MetaType::Composer},
        {11, MetaType::TrackNumber}, {12, MetaType::TotalTracks}, {13, MetaType::DiscNumber},
        {14, MetaType::TotalDiscs},  {15, MetaType::Date},        {6, MetaType::ProviderTag6},
    };
    for (const auto& [index, code] : kTags) StoreTag(*item, track, index, code);

    item->meta.Set(MetaType::Channels, std::to_wstring(track.GetChannels()));
    item->meta.Set(MetaType::BitsPerSample, std::to_wstring(track.GetBitsPerSample()));
    item->meta.Set(MetaType::SampleRate, std::to_wstring(track.GetSampleRate()));
    int encoding = track.GetEncodingType();
    // Any other encoding value leaves the field absent.
    if (encoding == 1) item->meta.Set(MetaType::Encoding, L"lossless");
    if (encoding == 2) item->meta.Set(MetaType::Encoding, L"lossy");
    const wchar_t* codec = track.GetCodecName();
    if (codec && *codec) item->meta.Set(MetaType::Codec, codec);
    std::wstring tagTypes = track.GetTagTypeText();
    if (!tagTypes.empty()) item->meta.Set(MetaType::TagType, tagTypes);
    StoreTag(*item, track, 8, MetaType::EncodedBy);
    StoreTag(*item, track, 9, MetaType::Encoder);
    float kbps = track.GetBitrateKbps();
    if (kbps >= 0) SetBitrateMeta(item->meta, kbps);
    std::int64_t samples = track.GetSampleCount();
    if (samples >= 0) item->meta.Set(MetaType::LengthSamples, std::to_wstring(samples));
    return item;
}

PlaylistItemPtr FilterItemByProgramKey(const PlaylistItemPtr& item) {
    return FilterItemByProgramKey(item, GetProgramMgr());
}

PlaylistItemPtr FilterItemByProgramKey(const PlaylistItemPtr& item, IZoQueryInterface* registry) {
    if (!item) return {};
    // The attached value is a byte string and the program's key is wide text, so it is converted
    // before the two are compared.
    std::wstring key = MultiByteToWide(item->GetTech("program_key", ""), kCodePageAnsi);
    const wchar_t* own = ComponentAccessor<IZoProgramInfo>(registry).Get()->GetProgramKey();
    // A null key is replaced first, because comparing a std::wstring with a null pointer is
    // undefined. A match must be exact and returns the same shared item, not a copy; otherwise the
    // pointer is empty.
    return key == (own ? own : L"") ? item : PlaylistItemPtr();
}
