#pragma once
// What the command line asks of a start: files to put into a fresh list and the preset to make
// current with them.

#include <string>
#include <vector>

struct CommandLineRequest {
    std::vector<std::wstring> paths;  // "--convert-files": one or more file or folder paths
    std::wstring outFormat;           // "--out-format": a preset name, used only with paths
};

// Parses the arguments (the program path first, as the process was started). The switches
// "--native-skin" and "--no-langs" are known and act elsewhere; tokens that belong to no option are
// ignored. Any error (an unknown option, a missing value) gives an empty request.
CommandLineRequest ParseCommandLine(const std::vector<std::wstring>& args);
