#pragma once

#include "app/component_accessor.h"
#include "platform/win_types.h"

#include <string>

// Who the program is: product, maker, program key and version. Safe from any thread.
class IZoProgramInfo {
public:
    virtual HINSTANCE GetModule() const = 0;
    virtual const wchar_t* GetProductName() const = 0;
    virtual std::wstring GetFullProductName() const = 0;
    virtual const wchar_t* GetProgramKey() const = 0;
    virtual const wchar_t* GetCompanyName() const = 0;
    virtual const wchar_t* GetVersionText() const = 0;
    virtual int GetVersionMajor() const = 0;
    virtual int GetVersionMinor() const = 0;
    virtual int GetVersionBuild() const = 0;
    // 1 when the given version is newer than the program's, 0 when equal, -1 when older. An
    // unreadable text gives 0 and sets *readable (when given) to false.
    virtual int CompareVersionText(const std::wstring& text, bool* readable) const = 0;
    virtual int CompareVersion(int major, int minor, int build) const = 0;
    virtual ~IZoProgramInfo() = default;
};

class ZoProgramInfoEmpty final : public IZoProgramInfo {
public:
    HINSTANCE GetModule() const override { return nullptr; }
    const wchar_t* GetProductName() const override { return L""; }
    std::wstring GetFullProductName() const override { return {}; }
    const wchar_t* GetProgramKey() const override { return L""; }
    const wchar_t* GetCompanyName() const override { return L""; }
    const wchar_t* GetVersionText() const override { return L"0.0.0"; }
    int GetVersionMajor() const override { return 0; }
    int GetVersionMinor() const override { return 0; }
    int GetVersionBuild() const override { return 0; }
    int CompareVersionText(const std::wstring&, bool*) const override { return 0; }
    int CompareVersion(int, int, int) const override { return 0; }
};

template <>
struct ComponentTraits<IZoProgramInfo> {
    static constexpr const char* kName = "ZoProgramInfo";
    using Empty = ZoProgramInfoEmpty;
};
