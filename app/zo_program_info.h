#pragma once

#include "app/i_zo_program_info.h"

#include <memory>

class ZoProgramInfo final : public IZoProgramInfo {
public:
    explicit ZoProgramInfo(HINSTANCE module);

    HINSTANCE GetModule() const override;
    const wchar_t* GetProductName() const override;
    std::wstring GetFullProductName() const override;
    const wchar_t* GetProgramKey() const override;
    const wchar_t* GetCompanyName() const override;
    const wchar_t* GetVersionText() const override;
    int GetVersionMajor() const override;
    int GetVersionMinor() const override;
    int GetVersionBuild() const override;
    int CompareVersionText(const std::wstring& text, bool* readable) const override;
    int CompareVersion(int major, int minor, int build) const override;

private:
    HINSTANCE module_;
    const wchar_t* productName_ = L"Reelsmith";
    const wchar_t* nameSuffix_ = L"";
    const wchar_t* programKey_ = L"RS";
    const wchar_t* companyName_ = L"Quorrin";
    const wchar_t* versionText_ = L"1.0.3";
    int major_ = 1;
    int minor_ = 0;
    int build_ = 3;
};

// The process-wide program information, filled with the module on the first call and never
// destroyed by the registry (the shared pointer's deleter does nothing).
std::shared_ptr<IZoProgramInfo> GetStaticProgramInfo(HINSTANCE module);
