#pragma once
// Converting a preset to and from its message (the stored form of the current preset).

#include "engine/preset_settings.h"

#include "rs_preset.pb.h"

// Sets every field: name, file, and video and audio streams with details of their kind.
void PresetToProto(const PresetSettings& preset, rs_preset::Preset* message);
// False when the video stream is absent or lacks video details, or the audio stream likewise;
// the preset may be partly filled then. An absent file reads as an empty one.
bool PresetFromProto(const rs_preset::Preset& message, PresetSettings* preset);
