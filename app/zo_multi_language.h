#pragma once

#include "app/i_zo_multi_language.h"
#include "app/i_zo_query_interface.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The language component: language libraries ("*.so" with a resource table, in the folder
// "dll_dir", default "lang" beside the program) are scanned in the constructor and whenever a
// selection is applied at once ("onfly"); the chosen one supplies the texts, dialogs and menus, and
// built-in English answers when none is usable. Main thread.
class ZoMultiLanguage final : public IZoMultiLanguage {
public:
    explicit ZoMultiLanguage(IZoQueryInterface* registry);
    ~ZoMultiLanguage() override;
    ZoMultiLanguage(const ZoMultiLanguage&) = delete;
    ZoMultiLanguage& operator=(const ZoMultiLanguage&) = delete;

    const LanguageInfo& GetCurrentLanguage() override;
    const std::vector<LanguageInfo>& GetLanguages() override;
    HINSTANCE GetResourceModule() override;
    void SetAppModule(CAppModule* module) override;
    void SelectLanguage(int index) override;
    boost::signals2::connection ConnectLanguageSelected(
        const LanguageSelectedSignal::slot_type& slot) override;
    boost::signals2::connection ConnectLanguageReloaded(
        const LanguageReloadedSignal::slot_type& slot) override;
    std::wstring& FormatStringArgs(std::wstring& out, UINT id, const wchar_t* defaultFormat,
                                   const std::vector<LanguageFormatArg>& args) override;
    bool LoadLanguageString(const std::wstring& key, UINT id, std::wstring& out) override;
    const LanguageInfo& GetSavedLanguage() override;
    std::wstring& FormatSize(std::wstring& out, std::int64_t bytes) override;
    std::wstring& FormatByteCount(std::wstring& out, std::int64_t bytes) override;

    // The ids asked for since the start that the table in use lacked: each one a text the user met
    // in the caller's English. Any thread.
    std::set<UINT> MissingTextIds() const;
    std::wstring& FormatSpeed(std::wstring& out, std::int64_t bytesPerSecond) override;

private:
    // A library accepted by the scan: loaded, of this product, with a code and a name.
    struct Candidate {
        HMODULE module = nullptr;
        LanguageInfo info;
    };

    void Load();
    void FreeLibrary();
    void ApplyResourceModule();
    std::wstring LibraryFolder() const;
    // The libraries of the folder that belong to this product, in the order the folder lists them.
    // Each is loaded; the caller frees them.
    std::vector<Candidate> Scan() const;
    // nullopt when the table in use (the loaded library's, else the program's) lacks the id.
    std::optional<std::wstring> LookUp(UINT id) const;
    std::wstring Text(UINT id, const wchar_t* def) const;
    std::wstring FormatUnits(std::int64_t value, UINT id, const wchar_t* def);

    IZoQueryInterface* registry_;
    HMODULE library_ = nullptr;
    std::vector<LanguageInfo> languages_;
    int current_ = 0;
    CAppModule* appModule_ = nullptr;
    LanguageSelectedSignal selected_;
    LanguageReloadedSignal reloaded_;
    // Texts are also made on the encoding threads.
    mutable std::mutex missingLock_;
    mutable std::set<UINT> missing_;
};
