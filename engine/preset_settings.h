#pragma once
// One conversion preset: its UTF-8 name and the output container, video and audio settings.
// An empty codec name means the output has no such stream; bit rates are in kbps.

#include "engine/ff_file.h"
#include "engine/ff_stream_audio.h"
#include "engine/ff_stream_video.h"

#include <string>

struct PresetSettings {
    std::string name;
    FfFile file;
    FfStreamVideo video;
    FfStreamAudio audio;

    // Compares what a preset decides about the output: the name, the container's muxer and the
    // streams' codec settings. Extensions, long names, counts, durations, bit rates of the file,
    // dispositions and tags do not take part.
    bool operator==(const PresetSettings& other) const;
};
