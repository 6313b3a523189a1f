#include "engine/preset_proto.h"

#include "engine/ff_record_proto.h"

void PresetToProto(const PresetSettings& preset, rs_preset::Preset* message) {
    message->set_name(preset.name);
    FfFileToProto(preset.file, message->mutable_file());
    FfStreamVideoToProto(preset.video, message->mutable_video());
    FfStreamAudioToProto(preset.audio, message->mutable_audio());
}

bool PresetFromProto(const rs_preset::Preset& message, PresetSettings* preset) {
    preset->name = message.name();
    FfFileFromProto(message.file(), &preset->file);
    // An absent stream reads as the default message, which has no details and so fails.
    if (!FfStreamVideoFromProto(message.video(), &preset->video)) return false;
    return FfStreamAudioFromProto(message.audio(), &preset->audio);
}
