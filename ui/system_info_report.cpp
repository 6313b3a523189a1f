/*
 * Collects facts about the computer into a SystemInfo and lays them out as sectioned text.
 * GatherSystemInfo does the reading, partly through enumeration callbacks that append to the
 * vectors whose addresses they are handed. FormatSystemInfoReport works from that structure alone,
 * so the same values give the same text, and it writes through Report, which keeps the layout
 * rules in one place.
 */
#include "ui/system_info_report.h"

#include "platform/display/locale_names.h"
#include "platform/display/sound_devices.h"
#include "platform/monitors.h"

#include <iomanip>
#include <span>
#include <sstream>

namespace {

constexpr wchar_t kItem[] = L"        ";
constexpr wchar_t kEol[] = L"\r\n";

// Serves outputs and inputs alike: context is the vector to fill. TRUE keeps the enumeration
// going, and a device without a description still gets an entry, an empty one.
BOOL CollectDevice(GUID*, const wchar_t* description, const wchar_t*, void* context) {
    static_cast<std::vector<std::wstring>*>(context)->push_back(description ? description : L"");
    return TRUE;
}

BOOL CollectMonitor(HMONITOR monitor, HDC, RECT*, LPARAM data) {
    MONITORINFOEXW info;
    // A monitor that cannot be queried is left out, but TRUE lets the others still be listed.
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    SystemInfo::Monitor line;
    line.primary = info.dwFlags & MONITORINFOF_PRIMARY;
    DEVMODEW mode;
    // The current mode gives size and colour depth. Without it the rectangle gives the size, so a
    // monitor from x 1920 to 3840 is 1920 wide, and bitsPerPixel stays 0.
    if (EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) {
        line.width = static_cast<int>(mode.dmPelsWidth);
        line.height = static_cast<int>(mode.dmPelsHeight);
        line.bitsPerPixel = static_cast<int>(mode.dmBitsPerPel);
    } else {
        line.width = info.rcMonitor.right - info.rcMonitor.left;
        line.height = info.rcMonitor.bottom - info.rcMonitor.top;
    }
    reinterpret_cast<std::vector<SystemInfo::Monitor>*>(data)->push_back(line);
    return TRUE;
}

// The leading space lets the result follow the version directly, and an unknown machine adds
// nothing.
const wchar_t* Architecture(const std::wstring& machine) {
    if (machine == L"x86_64") return L" x64";
    // Matches names such as i386 and i686; the second character is not looked at.
    if (machine.size() == 4 && machine[0] == L'i' && machine.compare(2, 2, L"86") == 0)
        return L" x86";
    return L"";
}

struct FeatureLine {
    const wchar_t* label;
    bool ProcessorFeatures::*flag;
};

// The extensions told for the two vendors whose processors report them, in the report's order.
constexpr FeatureLine kIntelFeatures[] = {
    {L"MMX", &ProcessorFeatures::mmx},      {L"SSE", &ProcessorFeatures::sse},
    {L"SSE2", &ProcessorFeatures::sse2},    {L"SSE3", &ProcessorFeatures::sse3},
    {L"SSSE3", &ProcessorFeatures::ssse3},  {L"SSE4.1", &ProcessorFeatures::sse41},
    {L"SSE4.2", &ProcessorFeatures::sse42},
};
constexpr FeatureLine kAmdFeatures[] = {
    {L"MMX", &ProcessorFeatures::mmx},         {L"MMX+", &ProcessorFeatures::mmxPlus},
    {L"SSE", &ProcessorFeatures::sse},         {L"SSE2", &ProcessorFeatures::sse2},
    {L"3DNow!", &ProcessorFeatures::amd3dNow}, {L"3DNow+!", &ProcessorFeatures::amd3dNowPlus},
    {L"SSE4a", &ProcessorFeatures::sse4a},     {L"SSE5", &ProcessorFeatures::sse5},
};

// The spans point at constant arrays with static lifetime, so they stay valid after the return.
// Any other vendor string gives an empty span and so no feature lines.
std::span<const FeatureLine> FeatureLinesOf(const std::wstring& vendor) {
    if (vendor == L"GenuineIntel") return kIntelFeatures;
    if (vendor == L"AuthenticAMD") return kAmdFeatures;
    return {};
}

class Report {
public:
    void Section(const wchar_t* title) {
        // A blank line parts the sections, with none before the first.
        if (!first_) out_ << kEol;
        first_ = false;
        out_ << title << kEol;
    }
    void Item(const wchar_t* label, const std::wstring& value) {
        out_ << kItem << label << L": " << value << kEol;
    }
    // Left out when there is nothing to tell.
    void ItemIfAny(const wchar_t* label, const std::wstring& value) {
        if (!value.empty()) Item(label, value);
    }
    void YesNo(const wchar_t* label, bool value) { Item(label, value ? L"Yes" : L"No"); }
    // Six significant digits without trailing zeros (2047.55); a number too large for them is
    // told whole, never in exponent form.
    void Megabytes(const wchar_t* label, double mib) {
        const float value = static_cast<float>(mib);
        std::wostringstream number;
        // From a million up the default format would turn to an exponent: 134217728 would read
        // 1.34218e+08, so such values are printed fixed, without decimals.
        if (value >= 1e6f) number << std::fixed << std::setprecision(0);
        number << value << L" MB";
        Item(label, number.str());
    }
    std::wstring Text() const { return out_.str(); }

private:
    std::wostringstream out_;
    bool first_ = true;
};

}  // namespace

SystemInfo GatherSystemInfo() {
    SystemInfo info;
    info.os = ReadOsRelease();
    info.language = EnglishLanguageName(MessagesLocale());
    info.systemLanguage = EnglishLanguageName(SystemLocale());
    info.userLanguage = EnglishLanguageName(UserLocale());
    info.processor = ReadProcessorFacts();
    info.features = ReadProcessorFeatures();
    // The callbacks run before the enumeration calls return, so the addresses inside the local
    // info are still valid when they are used.
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&info.monitors));
    info.memory = ReadMemoryTotals();
    DirectSoundEnumerateW(CollectDevice, &info.outputs);
    DirectSoundCaptureEnumerateW(CollectDevice, &info.inputs);
    return info;
}

std::wstring FormatSystemInfoReport(const SystemInfo& info) {
    Report report;
    report.Section(L"Operating System");
    report.Item(L"Platform", info.os.name.empty() ? L"Linux" : info.os.name);
    // The architecture is told only as a suffix of the version, so without a version it is dropped
    // too.
    if (!info.os.version.empty())
        report.Item(L"Version", info.os.version + Architecture(info.os.machine));
    report.ItemIfAny(L"Language", info.language);
    report.ItemIfAny(L"System locale", info.systemLanguage);
    report.ItemIfAny(L"User locale", info.userLanguage);

    report.Section(L"Processor");
    report.ItemIfAny(L"Class", info.processor.modelName);
    report.ItemIfAny(L"Identifier", info.processor.vendor);
    if (info.processor.count)
        report.Item(L"Number of processors", std::to_wstring(info.processor.count));
    // flag is a pointer to a member, so each table row picks its own bool out of info.features.
    for (const FeatureLine& line : FeatureLinesOf(info.processor.vendor))
        report.YesNo(line.label, info.features.*line.flag);

    report.Section(L"Display");
    for (const SystemInfo::Monitor& monitor : info.monitors) {
        std::wstring size = std::to_wstring(monitor.width) + L"x" + std::to_wstring(monitor.height);
        // With a known depth the text reads 1920x1080x32, otherwise 1920x1080.
        if (monitor.bitsPerPixel) size += L"x" + std::to_wstring(monitor.bitsPerPixel);
        report.Item(monitor.primary ? L"Primary" : L"Secondary", size);
    }

    report.Section(L"Memory");
    report.Megabytes(L"Physical memory", info.memory.physicalMiB);
    report.Megabytes(L"Paging memory available", info.memory.swapMiB);
    report.Megabytes(L"Virtual memory possible", info.memory.addressMiB);

    report.Section(L"Multimedia device");
    for (const std::wstring& device : info.outputs) report.Item(L"Output", device);
    for (const std::wstring& device : info.inputs) report.Item(L"Input", device);
    return report.Text();
}

std::wstring BuildSystemInfoReport() { return FormatSystemInfoReport(GatherSystemInfo()); }
