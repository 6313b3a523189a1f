/*
 * Holds the fixed identity and version of the program and compares other versions with it. Text is
 * split into numbers first and then goes through the same numeric comparison. One static object
 * serves the whole process.
 */
#include "app/zo_program_info.h"

#include <algorithm>
#include <cwctype>

ZoProgramInfo::ZoProgramInfo(HINSTANCE module) : module_(module) {}

HINSTANCE ZoProgramInfo::GetModule() const { return module_; }
const wchar_t* ZoProgramInfo::GetProductName() const { return productName_; }
std::wstring ZoProgramInfo::GetFullProductName() const {
    return std::wstring(productName_) + nameSuffix_;
}
const wchar_t* ZoProgramInfo::GetProgramKey() const { return programKey_; }
const wchar_t* ZoProgramInfo::GetCompanyName() const { return companyName_; }
const wchar_t* ZoProgramInfo::GetVersionText() const { return versionText_; }
int ZoProgramInfo::GetVersionMajor() const { return major_; }
int ZoProgramInfo::GetVersionMinor() const { return minor_; }
int ZoProgramInfo::GetVersionBuild() const { return build_; }

// The sign tells how the argument stands to the running program: 1 when the argument is newer, -1
// when it is older. Against 1.0.3, the arguments 1, 1, 0 give 1 and 1, 0, 2 give -1.
int ZoProgramInfo::CompareVersion(int major, int minor, int build) const {
    if (major == major_ && minor == minor_ && build == build_) return 0;
    if (major_ < major || (major_ == major && minor_ < minor) ||
        (major_ == major && minor_ == minor && build_ < build))
        return 1;
    return -1;
}

int ZoProgramInfo::CompareVersionText(const std::wstring& text, bool* readable) const {
    // Unreadable text also returns 0, the answer for equal versions, so only the readable flag
    // tells the two apart.
    auto refuse = [readable] {
        if (readable) *readable = false;
        return 0;
    };
    size_t first = text.find(L'.');
    if (first == std::wstring::npos) return refuse();
    size_t second = text.find(L'.', first + 1);
    std::wstring parts[3] = {
        text.substr(0, first),
        second == std::wstring::npos ? text.substr(first + 1)
                                     : text.substr(first + 1, second - first - 1),
        second == std::wstring::npos ? std::wstring(L"0") : text.substr(second + 1),
    };
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::wstring& p = parts[i];
        if (p.empty() ||
            !std::all_of(p.begin(), p.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            return refuse();
        // Digit runs too long for an int cannot be a version of ours; treat them as unreadable.
        if (p.size() > 9) return refuse();
        // At most nine digits arrive here, so the largest value, 999999999, fits an int and
        // std::stoi does not throw.
        numbers[i] = std::stoi(p);
    }
    if (readable) *readable = true;
    return CompareVersion(numbers[0], numbers[1], numbers[2]);
}

std::shared_ptr<IZoProgramInfo> GetStaticProgramInfo(HINSTANCE module) {
    static ZoProgramInfo info(module);
    // The empty deleter is needed because info is a static object, which must not be deleted when
    // the last pointer goes.
    static std::shared_ptr<IZoProgramInfo> shared(&info, [](IZoProgramInfo*) {});
    return shared;
}
