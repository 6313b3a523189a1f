/*
 * Copies media records field by field into protobuf messages and back, keeping no state between
 * calls. The work is layered: the video and audio functions handle their own details and pass the
 * shared part to the base stream function, which passes the tags on. Going out, enumeration
 * numbers are checked against the schema; coming in, they are cast as they are. Which details a
 * message carries, not its type field, decides whether it reads as video or audio.
 */
#include "engine/ff_record_proto.h"

namespace {

// The records may hold numbers the schema's enumerations lack; such a number is written as 0
// rather than as a value the message cannot carry.
template <class Enum>
Enum ToEnum(int value, bool (*isValid)(int)) {
    // isValid is the check protobuf generates beside each enumeration, passed in because its name
    // cannot be derived from Enum.
    return static_cast<Enum>(isValid(value) ? value : 0);
}

// Tags the record already holds stay in front of the message's: two held and three read give five.
// Start from a record without tags to get the message's alone.
void FfStreamFromProto(const ff_info::Stream& message, FfStream* stream) {
    // FfStreamType is fixed to int, so a number it does not name survives the cast. The message's
    // value replaces the type set by the record's constructor.
    stream->type = static_cast<FfStreamType>(message.type());
    stream->disposition = message.disposition();
    stream->codec_name = message.codec_name();
    stream->codec_long_name = message.codec_long_name();
    TagsFromProto(message.tags(), &stream->tags);
}

}  // namespace

void TagsToProto(const FfTags& tags, google::protobuf::RepeatedPtrField<ff_info::Tag>* message) {
    // A repeated field rather than a map, so the order and any duplicate keys survive the trip.
    for (const auto& [key, value] : tags) {
        ff_info::Tag* tag = message->Add();  // reuses an element left by an earlier clear
        tag->set_key(key);
        tag->set_value(value);
    }
}

void TagsFromProto(const google::protobuf::RepeatedPtrField<ff_info::Tag>& message, FfTags* tags) {
    for (const ff_info::Tag& tag : message) tags->emplace_back(tag.key(), tag.value());
}

void FfFileToProto(const FfFile& file, ff_info::File* message) {
    message->set_extension(file.extension);
    message->set_format_name(file.format_name);
    message->set_format_long_name(file.format_long_name);
    // Copied as a plain number; the streams themselves are converted separately, each into its own
    // message.
    message->set_stream_count(file.stream_count);
    message->set_duration(file.duration);
    message->set_bit_rate(file.bit_rate);
    // TagsToProto only appends, so a reused message would otherwise keep its old tags too.
    message->clear_tags();
    TagsToProto(file.tags, message->mutable_tags());
}

void FfFileFromProto(const ff_info::File& message, FfFile* file) {
    file->extension = message.extension();
    file->format_name = message.format_name();
    file->format_long_name = message.format_long_name();
    file->stream_count = message.stream_count();
    file->duration = message.duration();
    file->bit_rate = message.bit_rate();
    TagsFromProto(message.tags(), &file->tags);
}

void FfStreamToProto(const FfStream& stream, ff_info::Stream* message) {
    message->set_type(ToEnum<ff_info::StreamType>(stream.type, ff_info::StreamType_IsValid));
    message->set_disposition(stream.disposition);
    message->set_codec_name(stream.codec_name);
    message->set_codec_long_name(stream.codec_long_name);
    message->clear_tags();
    TagsToProto(stream.tags, message->mutable_tags());
}

void FfStreamVideoToProto(const FfStreamVideo& video, ff_info::Stream* message) {
    // Selects the video details even when every value is zero, so a blank record still reads back
    // as video.
    ff_info::Video* details = message->mutable_video();
    details->set_profile(video.profile);
    details->set_duration(video.duration);
    details->set_width(video.width);
    details->set_height(video.height);
    // Kept as a fraction, so 30000/1001 comes back exact and an unknown 0/0 is never divided.
    details->mutable_frame_rate()->set_num(video.frame_rate_num);
    details->mutable_frame_rate()->set_den(video.frame_rate_den);
    details->set_pix_fmt(video.pix_fmt);
    details->set_mode(ToEnum<ff_info::VideoRateMode>(video.mode, ff_info::VideoRateMode_IsValid));
    details->set_mode_value(video.mode_value);
    details->set_gop_size(video.gop_size);
    details->set_b_frames(video.b_frames);
    details->set_zoom(ToEnum<ff_info::Zoom>(video.zoom, ff_info::Zoom_IsValid));
    details->mutable_aspect_ratio()->set_num(video.aspect_ratio_num);
    details->mutable_aspect_ratio()->set_den(video.aspect_ratio_den);
    FfStreamToProto(video, message);
}

// The sample aspect ratio is not carried: the record keeps what it had, 0/0 if new.
bool FfStreamVideoFromProto(const ff_info::Stream& message, FfStreamVideo* video) {
    // Tested before the first write, so a refusal leaves the record as it was. On other details,
    // video() would return an empty default and zeros would be copied.
    if (message.details_case() != ff_info::Stream::kVideo) return false;
    FfStreamFromProto(message, video);
    const ff_info::Video& details = message.video();
    video->profile = details.profile();
    video->duration = details.duration();
    video->width = details.width();
    video->height = details.height();
    video->frame_rate_num = details.frame_rate().num();
    video->frame_rate_den = details.frame_rate().den();
    // A message without this field gives 0 here, not the record's own default of -1 for none.
    video->pix_fmt = details.pix_fmt();
    video->mode = static_cast<RateMode>(details.mode());
    video->mode_value = details.mode_value();
    video->gop_size = details.gop_size();
    video->b_frames = details.b_frames();
    video->zoom = details.zoom();
    video->aspect_ratio_num = details.aspect_ratio().num();
    video->aspect_ratio_den = details.aspect_ratio().den();
    return true;
}

void FfStreamAudioToProto(const FfStreamAudio& audio, ff_info::Stream* message) {
    ff_info::Audio* details = message->mutable_audio();
    details->set_profile(audio.profile);
    details->set_duration(audio.duration);
    details->set_sample_rate(audio.sample_rate);
    details->set_channels(audio.channels);
    details->set_channel_layout(audio.channel_layout);
    details->set_sample_fmt(audio.sample_fmt);
    // Audio modes have their own schema enumeration, so a RateMode number is judged separately for
    // each kind of stream.
    details->set_mode(ToEnum<ff_info::AudioRateMode>(audio.mode, ff_info::AudioRateMode_IsValid));
    details->set_mode_value(audio.mode_value);
    FfStreamToProto(audio, message);
}

bool FfStreamAudioFromProto(const ff_info::Stream& message, FfStreamAudio* audio) {
    // The same guard as for video: a message with video details, or none, is refused before
    // anything is copied.
    if (message.details_case() != ff_info::Stream::kAudio) return false;
    FfStreamFromProto(message, audio);
    const ff_info::Audio& details = message.audio();
    audio->profile = details.profile();
    audio->duration = details.duration();
    audio->sample_rate = details.sample_rate();
    audio->channels = details.channels();
    audio->channel_layout = details.channel_layout();
    audio->sample_fmt = details.sample_fmt();
    audio->mode = static_cast<RateMode>(details.mode());
    audio->mode_value = details.mode_value();
    return true;
}
