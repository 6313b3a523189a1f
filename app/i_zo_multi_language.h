#pragma once

#include "app/component_accessor.h"
#include "app/language_format.h"
#include "app/language_info.h"
#include "platform/win_types.h"

#include <boost/signals2.hpp>

#include <cstdint>
#include <string>
#include <vector>

class CAppModule;

// The language of the user interface and texts by string id. Main thread, except that texts may be
// looked up and formatted from worker threads once the component exists.
class IZoMultiLanguage {
public:
    using LanguageSelectedSignal = boost::signals2::signal<void(const int& index)>;
    using LanguageReloadedSignal = boost::signals2::signal<void()>;

    // The references stay valid until the languages are loaded again (a selection with "onfly").
    virtual const LanguageInfo& GetCurrentLanguage() = 0;
    virtual const std::vector<LanguageInfo>& GetLanguages() = 0;
    // Null for the built-in English.
    virtual HINSTANCE GetResourceModule() = 0;
    // Not owned; null forgets it.
    virtual void SetAppModule(CAppModule* module) = 0;
    // An index out of range, or the language already stored, does nothing.
    virtual void SelectLanguage(int index) = 0;
    virtual boost::signals2::connection ConnectLanguageSelected(
        const LanguageSelectedSignal::slot_type& slot) = 0;
    virtual boost::signals2::connection ConnectLanguageReloaded(
        const LanguageReloadedSignal::slot_type& slot) = 0;
    // Looks the id up (loaded language, own table, then defaultFormat) and formats it printf-style
    // with the caller's typed arguments (language_format.h). A looked-up text whose directives
    // differ from defaultFormat's is not trusted: defaultFormat is used instead. A format that
    // fails gives the text unformatted. The result is stored in out and returned.
    template <class... Args>
    std::wstring& FormatString(std::wstring& out, UINT id, const wchar_t* defaultFormat,
                               const Args&... args) {
        return FormatStringArgs(out, id, defaultFormat, {MakeLanguageFormatArg(args)...});
    }
    virtual std::wstring& FormatStringArgs(std::wstring& out, UINT id, const wchar_t* defaultFormat,
                                           const std::vector<LanguageFormatArg>& args) = 0;
    // False when no language library of that key holds the id; out is then left alone.
    virtual bool LoadLanguageString(const std::wstring& key, UINT id, std::wstring& out) = 0;
    virtual const LanguageInfo& GetSavedLanguage() = 0;
    // Empty text when the unit words are unusable or the value is too large for them.
    virtual std::wstring& FormatSize(std::wstring& out, std::int64_t bytes) = 0;
    virtual std::wstring& FormatByteCount(std::wstring& out, std::int64_t bytes) = 0;
    virtual std::wstring& FormatSpeed(std::wstring& out, std::int64_t bytesPerSecond) = 0;
    virtual ~IZoMultiLanguage() = default;
};

// Not final: test doubles derive from it and answer only what they need.
class ZoMultiLanguageEmpty : public IZoMultiLanguage {
public:
    ZoMultiLanguageEmpty() : languages_{LanguageInfo{L"English", L"en", L"", L""}} {}
    const LanguageInfo& GetCurrentLanguage() override { return languages_.front(); }
    const std::vector<LanguageInfo>& GetLanguages() override { return languages_; }
    HINSTANCE GetResourceModule() override { return nullptr; }
    void SetAppModule(CAppModule*) override {}
    void SelectLanguage(int) override {}
    boost::signals2::connection ConnectLanguageSelected(
        const LanguageSelectedSignal::slot_type&) override {
        return {};
    }
    boost::signals2::connection ConnectLanguageReloaded(
        const LanguageReloadedSignal::slot_type&) override {
        return {};
    }
    std::wstring& FormatStringArgs(std::wstring& out, UINT, const wchar_t*,
                                   const std::vector<LanguageFormatArg>&) override {
        out.clear();
        return out;
    }
    bool LoadLanguageString(const std::wstring&, UINT, std::wstring&) override { return false; }
    const LanguageInfo& GetSavedLanguage() override { return languages_.front(); }
    std::wstring& FormatSize(std::wstring& out, std::int64_t) override {
        out.clear();
        return out;
    }
    std::wstring& FormatByteCount(std::wstring& out, std::int64_t) override {
        out.clear();
        return out;
    }
    std::wstring& FormatSpeed(std::wstring& out, std::int64_t) override {
        out.clear();
        return out;
    }

private:
    const std::vector<LanguageInfo> languages_;
};

template <>
struct ComponentTraits<IZoMultiLanguage> {
    static constexpr const char* kName = "ZoMultiLanguage";
    using Empty = ZoMultiLanguageEmpty;
};
