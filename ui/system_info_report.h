#pragma once
// The plain-text description of the computer that the About box shows and copies: operating
// system, locale languages, processor and its instruction-set extensions, monitors, memory and
// sound devices. Lines end with "\r\n"; a value that cannot be read leaves its line out. UI thread
// (the monitors come from the display).

#include "platform/system_facts.h"

#include <string>
#include <vector>

struct SystemInfo {
    OsRelease os;
    std::wstring language, systemLanguage, userLanguage;  // English language names
    ProcessorFacts processor;
    ProcessorFeatures features;
    struct Monitor {
        bool primary = false;
        int width = 0, height = 0;
        int bitsPerPixel = 0;  // 0: only the monitor's rectangle was known
    };
    std::vector<Monitor> monitors;  // in the display's order
    MemoryTotals memory;
    std::vector<std::wstring> outputs, inputs;  // sound devices
};

SystemInfo GatherSystemInfo();
std::wstring FormatSystemInfoReport(const SystemInfo& info);
std::wstring BuildSystemInfoReport();
