#pragma once
// The media records as text archives: the output settings each track of the list carries.
// Any thread; the calls share no state.

#include "engine/ff_file.h"
#include "engine/ff_stream_audio.h"
#include "engine/ff_stream_video.h"

#include <string>

// True and the archive text; false and an empty text when the archive cannot be written.
bool SaveFfFileText(const FfFile& file, std::string& text);
bool SaveFfStreamVideoText(const FfStreamVideo& video, std::string& text);
bool SaveFfStreamAudioText(const FfStreamAudio& audio, std::string& text);

// True when the archive was read. False for an empty text (the record is not touched) and for a
// malformed, cut or foreign text (the record may be partly overwritten then).
bool LoadFfFileText(const std::string& text, FfFile& file);
bool LoadFfStreamVideoText(const std::string& text, FfStreamVideo& video);
bool LoadFfStreamAudioText(const std::string& text, FfStreamAudio& audio);
