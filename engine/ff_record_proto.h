#pragma once
// Converting the media records to and from their messages. "To" functions set every field of
// the message, zeros and empty texts included; "From" functions fill the record and leave fields
// the message lacks at 0 or empty. Tags are appended in order on both sides.

#include "engine/ff_file.h"
#include "engine/ff_stream.h"
#include "engine/ff_stream_audio.h"
#include "engine/ff_stream_video.h"
#include "engine/ff_tags.h"

#include "ff_info.pb.h"

void TagsToProto(const FfTags& tags, google::protobuf::RepeatedPtrField<ff_info::Tag>* message);
void TagsFromProto(const google::protobuf::RepeatedPtrField<ff_info::Tag>& message, FfTags* tags);

void FfFileToProto(const FfFile& file, ff_info::File* message);
void FfFileFromProto(const ff_info::File& message, FfFile* file);

// Fields 1 to 5 of the stream message; the details are left alone.
void FfStreamToProto(const FfStream& stream, ff_info::Stream* message);

// Selects the message's video details (dropping audio ones) and fills them and the base fields.
void FfStreamVideoToProto(const FfStreamVideo& video, ff_info::Stream* message);
// False unless the message carries video details; the record may be partly filled then.
bool FfStreamVideoFromProto(const ff_info::Stream& message, FfStreamVideo* video);

void FfStreamAudioToProto(const FfStreamAudio& audio, ff_info::Stream* message);
// False unless the message carries audio details; the record may be partly filled then.
bool FfStreamAudioFromProto(const ff_info::Stream& message, FfStreamAudio* audio);
