/*
 * Compares presets through tuples of references to the stream fields, so equality sees just what
 * the two tie lists name. A new stream setting that should make presets differ has to be added
 * there.
 */
#include "engine/preset_settings.h"

#include <tuple>

namespace {

// The tuple refers into v and must not outlive it.
auto VideoFields(const FfStreamVideo& v) {
    return std::tie(v.type, v.codec_name, v.profile, v.width, v.height, v.frame_rate_num,
                    v.frame_rate_den, v.pix_fmt, v.mode, v.mode_value, v.gop_size, v.b_frames,
                    v.zoom, v.aspect_ratio_num, v.aspect_ratio_den);
}

auto AudioFields(const FfStreamAudio& a) {
    return std::tie(a.type, a.codec_name, a.profile, a.sample_rate, a.channels, a.channel_layout,
                    a.sample_fmt, a.mode, a.mode_value);
}

}  // namespace

bool PresetSettings::operator==(const PresetSettings& other) const {
    return name == other.name && file.format_name == other.file.format_name &&
           VideoFields(video) == VideoFields(other.video) &&
           AudioFields(audio) == AudioFields(other.audio);
}
