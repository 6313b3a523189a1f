/*
 * Starts a conversion of the whole playlist with the current preset. Run stops playback, writes
 * the preset's file, video and audio settings as text, attaches the three texts to each track and
 * hands the track ids to the encoding function. It ends early on an empty list or when a text
 * cannot be written.
 */
#include "ui/main/convert_tracks_command.h"

#include "app/component_accessor.h"
#include "app/i_zo_playback.h"
#include "app/language_text.h"
#include "engine/ff_record_archive.h"
#include "engine/i_zo_rs_presets.h"
#include "playlist/i_zo_playlist_mgr.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

std::int32_t KbpsToBits(std::int32_t kbps) {
    // Multiplied in 64 bits and then limited: 128 becomes 128000, while 3000000 would give
    // 3000000000 and is held at 2147483647 instead of overflowing.
    const std::int64_t bits = static_cast<std::int64_t>(kbps) * 1000;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        bits, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

const wchar_t ConvertTracksCommand::kEmptyListStatus[] = L"The list has no tracks to convert";

ConvertTracksCommand::ConvertTracksCommand(IZoQueryInterface* registry,
                                           RunEncodingFunction runEncoding,
                                           StatusFunction showStatus)
    : registry_(registry), runEncoding_(std::move(runEncoding)),
      showStatus_(std::move(showStatus)) {}

// Works on its own copy of the preset. mode_value is scaled only in the modes named here, so in
// other modes it passes through unchanged; an average bit rate is scaled for audio only.
PresetSettings ConvertTracksCommand::WithBitRatesInBits(PresetSettings preset) {
    if (preset.video.mode == RateModeConstantBitRate)
        preset.video.mode_value = KbpsToBits(preset.video.mode_value);
    if (preset.audio.mode == RateModeConstantBitRate || preset.audio.mode == RateModeAverageBitRate)
        preset.audio.mode_value = KbpsToBits(preset.audio.mode_value);
    return preset;
}

ConvertTracksCommand::Result ConvertTracksCommand::Run() {
    ComponentAccessor<IZoPlayback>(registry_).Get()->Stop();
    auto playlists = ComponentAccessor<IZoPlaylistMgr>(registry_).Get();
    const std::int32_t count = playlists->GetItemCount();
    // An encoding dialog over no tracks would have nothing to finish, so it is not opened at all.
    if (count <= 0) {
        if (showStatus_)
            showStatus_(LoadText(*ComponentAccessor<IZoMultiLanguage>(registry_).Get(),
                                 kEmptyListTextId, kEmptyListStatus));
        return Result::EmptyList;
    }

    const PresetSettings preset = WithBitRatesInBits(
        ComponentAccessor<IZoRsPresets>(registry_).Get()->GetCurrentPreset(nullptr));
    std::string fileText, videoText, audioText;
    // All three texts are made before any track is touched, so a failure leaves the playlist's
    // tracks as they were.
    if (!SaveFfFileText(preset.file, fileText) || !SaveFfStreamVideoText(preset.video, videoText) ||
        !SaveFfStreamAudioText(preset.audio, audioText))
        return Result::RecordsFailed;

    std::vector<PlaylistItemId> ids;
    for (std::int32_t index = 0; index < count; ++index) {
        PlaylistItemId id = 0;
        const PlaylistItemPtr item = playlists->GetItemAt(index, &id);
        // An index without an item is skipped, so ids can be shorter than count.
        if (!item) continue;
        item->SetTech("rs_file", fileText);
        item->SetTech("rs_video", videoText);
        item->SetTech("rs_audio", audioText);
        ids.push_back(id);
    }
    if (runEncoding_) runEncoding_(ids);
    return Result::Started;
}
