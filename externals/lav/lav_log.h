#pragma once
// What the filter libraries tell the user: a line on FFmpeg's log, which the program routes to
// its log window (the libraries share the program's FFmpeg), naming the file it is about.

#include <string>

#include "platform/graph/graph_interfaces.h"

// Writes "subject: text" (text alone with no subject) at FFmpeg's error level. Any thread.
void LavLogError(const std::string& subject, const std::string& text);

// The file that the data of an output pin comes from, in UTF-8: the file of the first source
// filter upstream of it (pin included), or "" when there is none.
std::string SourceFileOf(IPin* output);

// A pin's name in UTF-8 ("Audio 2 (eng)"), or "" when it has none.
std::string PinNameOf(IPin* pin);
