/*
 * Checks the system information report and the parsers that feed it. Most tests fill a SystemInfo
 * by hand and compare the formatted text, so the results do not depend on the machine. Others give
 * the CPUID and key-value parsers small made-up inputs. The last test builds the report for the
 * running machine and compares it with values read separately from /proc and the monitor calls.
 */
#include "ui/system_info_report.h"

#include "platform/monitors.h"
#include "platform/system_facts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadAll(const char* path) {
    // Reads to the end of the stream rather than asking for a size, since files under /proc report
    // a size of zero. A file that cannot be opened gives an empty string.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Has(const std::wstring& report, const std::wstring& line) {
    // The line breaks on both sides force a match of the whole line, so a longer value or a
    // different indent does not pass. The very first line of a report can never match, as no break
    // comes before it.
    return report.find(L"\r\n" + line + L"\r\n") != std::wstring::npos;
}

SystemInfo Fixture(const wchar_t* vendor) {
    SystemInfo info;
    info.os = {L"Debian GNU/Linux 12 (bookworm)", L"6.1.0-18-amd64", L"x86_64"};
    info.language = L"German";
    info.processor = {L"Some CPU @ 3.00GHz", vendor, 8};
    // Features of both vendors are set together, so a line missing from a report shows the choice
    // by vendor and not a cleared flag.
    info.features.mmx = info.features.sse2 = info.features.sse42 = info.features.amd3dNow = true;
    info.monitors = {{false, 1280, 1024, 24}, {true, 1920, 1080, 0}};
    info.memory = {2047.55, 0, 131072};
    return info;
}

}  // namespace

TEST(SystemInfoReport, SectionsItemsAndTheFeaturesOfKnownVendors) {
    const std::wstring intel = FormatSystemInfoReport(Fixture(L"GenuineIntel"));
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. The x86_64 of the fixture appears as x64.
    EXPECT_EQ(
        intel.rfind(
            L"Operating System\r\n        Platform: Debian GNU/Linux 12 (bookworm)\r\n"
            L"        Version: 6.1.0-18-amd64 x64\r\n        Language: German\r\n\r\nProcessor\r\n",
            0),
        0u)
        << std::string(intel.begin(), intel.end());
    EXPECT_TRUE(Has(intel, L"        Number of processors: 8"));
    EXPECT_TRUE(Has(intel, L"        SSE4.2: Yes"));
    EXPECT_TRUE(Has(intel, L"        SSE3: No"));
    // The flag is set in the fixture, yet an Intel report leaves the line out.
    EXPECT_EQ(intel.find(L"3DNow"), std::wstring::npos);
    // Monitors in the display's order; the mode's depth only where it is known.
    EXPECT_NE(intel.find(L"\r\nDisplay\r\n        Secondary: 1280x1024x24\r\n        Primary: "
                         L"1920x1080\r\n\r\nMemory\r\n"),
              std::wstring::npos);
    EXPECT_TRUE(Has(intel, L"        Physical memory: 2047.55 MB"));
    EXPECT_TRUE(Has(intel, L"        Paging memory available: 0 MB"));
    EXPECT_TRUE(Has(intel, L"        Virtual memory possible: 131072 MB"));
    // No sound devices: the title alone, last.
    EXPECT_EQ(intel.substr(intel.size() - 21), L"\r\nMultimedia device\r\n");

    const std::wstring amd = FormatSystemInfoReport(Fixture(L"AuthenticAMD"));
    EXPECT_TRUE(Has(amd, L"        3DNow!: Yes"));
    EXPECT_TRUE(Has(amd, L"        SSE5: No"));
    // The other way round for AMD: SSE4.2 is set but not listed.
    EXPECT_EQ(amd.find(L"SSE4.2"), std::wstring::npos);
    const std::wstring other = FormatSystemInfoReport(Fixture(L"SomeOtherVendor"));
    EXPECT_TRUE(Has(other, L"        Identifier: SomeOtherVendor"));
    // An unknown vendor keeps its identifier but gets no feature lines.
    EXPECT_EQ(other.find(L"MMX"), std::wstring::npos);

    // Unreadable values leave their lines out.
    SystemInfo empty;
    // The platform falls back to Linux, while the memory lines stay and show 0.
    const std::wstring bare = FormatSystemInfoReport(empty);
    EXPECT_EQ(bare,
              L"Operating System\r\n        Platform: "
              L"Linux\r\n\r\nProcessor\r\n\r\nDisplay\r\n\r\nMemory\r\n"
              L"        Physical memory: 0 MB\r\n        Paging memory available: 0 MB\r\n"
              L"        Virtual memory possible: 0 MB\r\n\r\nMultimedia device\r\n");
}

// The user part of a 64-bit address space is far beyond six digits of megabytes: told whole, as
// is every figure of a million and more, never in exponent form.
TEST(SystemInfoReport, LargeMemoryFiguresAreWrittenOutWhole) {
    SystemInfo info = Fixture(L"GenuineIntel");
    // 2^47 bytes over 2^20 is 2^27 = 134217728 MB, which a stream's default six digits would turn
    // into 1.34218e+08. The 999999 beside it is the last whole number that fits six digits.
    info.memory = {64307.4, 999999, static_cast<double>(1ull << 47) / (1024 * 1024)};
    const std::wstring report = FormatSystemInfoReport(info);
    EXPECT_TRUE(Has(report, L"        Physical memory: 64307.4 MB"));
    EXPECT_TRUE(Has(report, L"        Paging memory available: 999999 MB"));
    EXPECT_TRUE(Has(report, L"        Virtual memory possible: 134217728 MB"));
    EXPECT_EQ(report.find(L"e+"), std::wstring::npos);
}

TEST(SystemInfoReport, ExtendedFeaturesCountOnlyWhenTheProcessorReportsTheirLeaf) {
    CpuidLeaves leaves;
    leaves.maxBasic = 1;
    // Bits 23 and 26 stand for MMX and SSE2, and bit 20 of ECX below for SSE4.2. SSE and SSE3 stay
    // clear, so they must come out false.
    leaves.leaf1Edx = (1u << 23) | (1u << 26);
    leaves.leaf1Ecx = 1u << 20;
    leaves.maxExtended = 0x80000000u;  // no leaf 0x80000001: its registers mean nothing
    leaves.ext1Edx = 0xFFFFFFFFu;
    leaves.ext1Ecx = 0xFFFFFFFFu;
    ProcessorFeatures f = FeaturesFromCpuid(leaves);
    EXPECT_TRUE(f.mmx && f.sse2 && f.sse42);
    EXPECT_FALSE(f.sse || f.sse3 || f.mmxPlus || f.amd3dNow || f.sse4a);
    // Now leaf 0x80000001 lies within the reported range, so its registers count: bit 31 of EDX is
    // 3DNow! and bit 6 of ECX is SSE4a.
    leaves.maxExtended = 0x80000008u;
    leaves.ext1Edx = 1u << 31;
    leaves.ext1Ecx = 1u << 6;
    f = FeaturesFromCpuid(leaves);
    EXPECT_TRUE(f.amd3dNow && f.sse4a);
    EXPECT_FALSE(f.amd3dNowPlus || f.sse5);
    // Leaf 1 is now out of range too, so MMX is off although its bit is still set.
    leaves.maxBasic = 0;
    EXPECT_FALSE(FeaturesFromCpuid(leaves).mmx);
}

TEST(SystemInfoReport, SystemFilesAreReadByTheirKeys) {
    EXPECT_EQ(ShellAssignment("NAME=\"Debian\"\nPRETTY_NAME='Debian 12'\n", "PRETTY_NAME"),
              L"Debian 12");
    EXPECT_EQ(ShellAssignment("LANG=de_DE.UTF-8\n", "LANG"), L"de_DE.UTF-8");
    // The key must begin the line; a name that merely ends in it does not count.
    EXPECT_EQ(ShellAssignment("XLANG=x\n", "LANG"), L"");
    EXPECT_EQ(
        CpuinfoValue(
            "processor\t: 0\nvendor_id\t: GenuineIntel\n\nprocessor\t: 1\nmodel name\t: Late\n",
            "model name"),
        L"");  // only the first processor counts
    // The file counts in kB, so 2048000 / 1024 = 2000.
    EXPECT_EQ(MeminfoMiB("MemTotal:       2048000 kB\nSwapTotal:  0 kB\n", "MemTotal"), 2000.0);
    // A longer key that starts with the wanted one is no match, and a key not found gives 0.
    EXPECT_EQ(MeminfoMiB("MemTotalX: 5 kB\n", "MemTotal"), 0.0);
}

TEST(SystemInfoReport, HoldsThisMachinesProcessorMemoryAndScreen) {
    const std::wstring report = BuildSystemInfoReport();
    const std::string cpuinfo = ReadAll("/proc/cpuinfo");
    const std::wstring model = CpuinfoValue(cpuinfo, "model name");
    // Not every processor type has a model name in cpuinfo, so the check is skipped where there is
    // none.
    if (!model.empty()) EXPECT_TRUE(Has(report, L"        Class: " + model));
    EXPECT_TRUE(Has(
        report, L"        Number of processors: " + std::to_wstring(ReadProcessorFacts().count)));
    std::wostringstream memory;
    // Written as a float with the stream's default six digits, to round as the report does:
    // 64307.43 becomes 64307.4.
    memory << static_cast<float>(MeminfoMiB(ReadAll("/proc/meminfo"), "MemTotal")) << L" MB";
    EXPECT_TRUE(Has(report, L"        Physical memory: " + memory.str()));
    MONITORINFO primary;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary));
    const std::wstring size = std::to_wstring(primary.rcMonitor.right - primary.rcMonitor.left) +
                              L"x" +
                              std::to_wstring(primary.rcMonitor.bottom - primary.rcMonitor.top);
    // Only the start of the line is compared, because a colour depth such as x24 may follow the
    // size.
    EXPECT_NE(report.find(L"        Primary: " + size), std::wstring::npos)
        << std::string(report.begin(), report.end());
}
