#pragma once
// What the system tells about itself, read from its own files and the processor: the operating
// system's name and version, the locale settings, the processor, memory totals. Each reader
// answers what it could read and leaves the rest empty (0 or ""); none of them fails. Files are
// read only when they are regular files, at most 1 MiB. Any thread.

#include <cstdint>
#include <string>

struct OsRelease {
    std::wstring name;     // PRETTY_NAME, else NAME
    std::wstring version;  // the kernel's release, e.g. "6.1.0-18-amd64"
    std::wstring machine;  // the kernel's machine name, e.g. "x86_64"
};

struct ProcessorFacts {
    std::wstring modelName;  // "model name" of /proc/cpuinfo
    std::wstring vendor;     // "vendor_id" of /proc/cpuinfo, e.g. "GenuineIntel"
    unsigned count = 0;      // processors online
};

// The instruction-set extensions the processor reports (cpuid); all false on other processors.
struct ProcessorFeatures {
    bool mmx = false, mmxPlus = false, sse = false, sse2 = false, sse3 = false, ssse3 = false;
    bool sse41 = false, sse42 = false, sse4a = false, sse5 = false, amd3dNow = false,
         amd3dNowPlus = false;
};

// The cpuid registers the features come from. An extended leaf counts only when the processor's
// highest extended leaf (0x80000000's eax) reaches 0x80000001.
struct CpuidLeaves {
    std::uint32_t maxBasic = 0;
    std::uint32_t leaf1Ecx = 0, leaf1Edx = 0;
    std::uint32_t maxExtended = 0;
    std::uint32_t ext1Ecx = 0, ext1Edx = 0;
};

struct MemoryTotals {
    double physicalMiB = 0;  // MemTotal
    double swapMiB = 0;      // SwapTotal
    double addressMiB = 0;   // the address space a process may use
};

// The value of KEY="..." or KEY=... in os-release or locale files; "" when missing.
std::wstring ShellAssignment(const std::string& text, const std::string& key);
// The value of "key : value" lines of /proc/cpuinfo, first processor; "" when missing.
std::wstring CpuinfoValue(const std::string& text, const std::string& key);
// A "Key:   123 kB" line of /proc/meminfo in MiB; 0 when missing.
double MeminfoMiB(const std::string& text, const std::string& key);
ProcessorFeatures FeaturesFromCpuid(const CpuidLeaves& leaves);

OsRelease ReadOsRelease();
ProcessorFacts ReadProcessorFacts();
ProcessorFeatures ReadProcessorFeatures();
MemoryTotals ReadMemoryTotals();
// Locale names such as "de_DE.UTF-8": the language of messages, the system's default (from
// /etc/default/locale or /etc/locale.conf) and the user's (LC_ALL, else LANG).
std::string MessagesLocale();
std::string SystemLocale();
std::string UserLocale();
