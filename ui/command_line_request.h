#pragma once
// What the command line asks of a start: files to put into a fresh list and the preset to make
// current with them, and the switches the start-up acts on.

#include <string>
#include <vector>

struct CommandLineRequest {
    std::vector<std::wstring> paths;  // "--convert-files": one or more file or folder paths
    std::wstring outFormat;           // "--out-format": a preset name, used only with paths
    bool nativeSkin = false;          // "--native-skin": no skins
    bool noLangs = false;             // "--no-langs": no language libraries, English only
};

// Parses the arguments (the program path first, as the process was started). The two switches
// are found wherever they stand as options of their own. The options "--native-skin",
// "--out-format" and "--convert-files" are known; tokens that belong to no option are ignored. Any
// error (an option that is not known, "--no-langs" included; a missing value) gives no paths and
// no preset name.
CommandLineRequest ParseCommandLine(const std::vector<std::wstring>& args);
