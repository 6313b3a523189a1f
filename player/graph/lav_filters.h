#pragma once
// The splitter and decoders that come with the companion player, created from the libraries in the
// "lav" folder beside its program, or as registered classes when those are at least as new or the
// companion is not installed (a video would otherwise play without its picture).

#include <string>

#include "platform/graph/graph_interfaces.h"

// The library file in the companion player's folder; empty when the player is not installed.
std::wstring LavLibraryPath(const wchar_t* library);
// False when the filter cannot be made, neither from the companion's library nor as registered.
bool CreateLavDecoder(bool video, IBaseFilter** out);
// The splitter source (source true) or the splitter behind a byte-stream source.
bool CreateLavSplitter(bool source, IBaseFilter** out);
