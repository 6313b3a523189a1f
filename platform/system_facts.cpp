/*
 * Gathers facts about the system from text files, the environment, cpuid and a few libc calls. The
 * parsing functions take text or register values as arguments and do no input of their own; the
 * Read functions fetch that input and pass it on, so parsing can be run on made-up data. Empty
 * text parses to an empty string or 0, which is how a missing source shows up in the results.
 * Nothing is cached, so each call reads its sources again.
 */
#include "platform/system_facts.h"

#include "platform/regular_file.h"
#include "platform/wide_text.h"

#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cstdlib>
#include <sstream>

namespace {

constexpr std::size_t kMaxFileBytes = 1024 * 1024;
constexpr double kMiB = 1024.0 * 1024.0;

// The file's text, or its first kMaxFileBytes: the facts sit at the start.
std::string ReadSmallFile(const char* path) {
    std::string text;
    ReadRegularFile(PlatformUtf8ToWide(path), kMaxFileBytes, &text);
    return text;
}

// The search from the end cannot fail once a first non-blank is found. For "  ab " first is 2 and
// the last is 3, so two characters are taken.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Each line with its text; stops at the end of the text.
template <class Visit>
void ForEachLine(const std::string& text, Visit visit) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!visit(line)) return;
}

const char* Env(const char* name) {
    // A variable set to an empty string counts as unset, so the locale functions go on to the next
    // name.
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

std::wstring ShellAssignment(const std::string& text, const std::string& key) {
    std::string found;
    ForEachLine(text, [&](const std::string& raw) {
        const std::string line = Trim(raw);
        // The '=' is compared along with the key, from the start of the line, so NAME matches
        // neither PRETTY_NAME= nor a longer name that begins with NAME.
        if (line.compare(0, key.size() + 1, key + "=") != 0) return true;
        std::string value = Trim(line.substr(key.size() + 1));
        // Quotes are removed only as a matching pair. The size check keeps a single quote
        // character from being taken as its own partner.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        found = value;
        return false;
    });
    return PlatformUtf8ToWide(found);
}

std::wstring CpuinfoValue(const std::string& text, const std::string& key) {
    std::string found;
    ForEachLine(text, [&](const std::string& line) {
        if (Trim(line).empty()) return false;  // the first processor ends here
        const auto colon = line.find(':');
        // The name is trimmed because tabs pad it before the colon, and compared whole, so "model"
        // does not match "model name". Only the first colon splits the line; later ones stay in
        // the value.
        if (colon == std::string::npos || Trim(line.substr(0, colon)) != key) return true;
        found = Trim(line.substr(colon + 1));
        return false;
    });
    return PlatformUtf8ToWide(found);
}

double MeminfoMiB(const std::string& text, const std::string& key) {
    double mib = 0;
    ForEachLine(text, [&](const std::string& line) {
        if (line.compare(0, key.size() + 1, key + ":") != 0) return true;
        // strtod skips the blanks before the number and stops at " kB". 16384000 kB becomes 16000
        // MiB; text that is no number leaves 0.
        const double kib = std::strtod(line.c_str() + key.size() + 1, nullptr);
        if (kib > 0) mib = kib / 1024.0;
        return false;
    });
    return mib;
}

ProcessorFeatures FeaturesFromCpuid(const CpuidLeaves& leaves) {
    ProcessorFeatures f;
    // A leaf's bits count only when the reported maximum reaches that leaf; otherwise its flags
    // keep their default of false.
    if (leaves.maxBasic >= 1) {
        f.mmx = leaves.leaf1Edx & (1u << 23);
        f.sse = leaves.leaf1Edx & (1u << 25);
        f.sse2 = leaves.leaf1Edx & (1u << 26);
        f.sse3 = leaves.leaf1Ecx & (1u << 0);
        f.ssse3 = leaves.leaf1Ecx & (1u << 9);
        f.sse41 = leaves.leaf1Ecx & (1u << 19);
        f.sse42 = leaves.leaf1Ecx & (1u << 20);
    }
    if (leaves.maxExtended >= 0x80000001u) {
        f.mmxPlus = leaves.ext1Edx & (1u << 22);
        f.amd3dNowPlus = leaves.ext1Edx & (1u << 30);
        f.amd3dNow = leaves.ext1Edx & (1u << 31);
        f.sse4a = leaves.ext1Ecx & (1u << 6);
        f.sse5 = leaves.ext1Ecx & (1u << 11);
    }
    return f;
}

OsRelease ReadOsRelease() {
    OsRelease os;
    std::string text = ReadSmallFile("/etc/os-release");
    // The second file is a fallback for the whole text; the two are never merged.
    if (text.empty()) text = ReadSmallFile("/usr/lib/os-release");
    os.name = ShellAssignment(text, "PRETTY_NAME");
    if (os.name.empty()) os.name = ShellAssignment(text, "NAME");
    utsname names;
    if (uname(&names) == 0) {
        os.version = PlatformUtf8ToWide(names.release);
        os.machine = PlatformUtf8ToWide(names.machine);
    }
    return os;
}

ProcessorFacts ReadProcessorFacts() {
    ProcessorFacts facts;
    const std::string text = ReadSmallFile("/proc/cpuinfo");
    facts.modelName = CpuinfoValue(text, "model name");
    facts.vendor = CpuinfoValue(text, "vendor_id");
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure, which the cast alone would turn into a huge count.
    facts.count = online > 0 ? static_cast<unsigned>(online) : 0;
    return facts;
}

ProcessorFeatures ReadProcessorFeatures() {
    CpuidLeaves leaves;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    leaves.maxBasic = __get_cpuid_max(0, nullptr);
    if (leaves.maxBasic >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
        leaves.leaf1Ecx = c;
        leaves.leaf1Edx = d;
    }
    leaves.maxExtended = __get_cpuid_max(0x80000000u, nullptr);
    if (leaves.maxExtended >= 0x80000001u && __get_cpuid(0x80000001u, &a, &b, &c, &d)) {
        leaves.ext1Ecx = c;
        leaves.ext1Edx = d;
    }
#endif
    return FeaturesFromCpuid(leaves);
}

MemoryTotals ReadMemoryTotals() {
    MemoryTotals totals;
    // Read once, so both totals come from the same snapshot.
    const std::string text = ReadSmallFile("/proc/meminfo");
    totals.physicalMiB = MeminfoMiB(text, "MemTotal");
    totals.swapMiB = MeminfoMiB(text, "SwapTotal");
    rlimit limit;
    // This is the soft limit, the one in force. RLIM_INFINITY is a marker and not a size, so it
    // must not be divided.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        totals.addressMiB = static_cast<double>(limit.rlim_cur) / kMiB;
    } else {
        // The user part of the address space: 47 bits on 64-bit x86 and ARM kernels, 3 GiB on
        // 32-bit.
        totals.addressMiB = sizeof(void*) == 8 ? static_cast<double>(1ull << 47) / kMiB : 3072.0;
    }
    return totals;
}

std::string MessagesLocale() {
    // The order is the POSIX precedence for message texts: LC_ALL overrides LC_MESSAGES, which
    // overrides LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = Env(name)) return value;
    return {};
}

std::string SystemLocale() {
    for (const char* path : {"/etc/default/locale", "/etc/locale.conf"}) {
        const std::wstring lang = ShellAssignment(ReadSmallFile(path), "LANG");
        if (!lang.empty()) return PlatformWideToUtf8(lang);
    }
    return {};
}

std::string UserLocale() {
    // LC_MESSAGES is left out here, so with only LC_MESSAGES=en_US and LANG=de_DE set,
    // MessagesLocale gives en_US and this gives de_DE.
    for (const char* name : {"LC_ALL", "LANG"})
        if (const char* value = Env(name)) return value;
    return {};
}
