/*
 * Finds the product's translation libraries in a folder, keeps the chosen one loaded and serves
 * its strings, with the caller's default text as fallback. Load builds the language list from Scan
 * and picks an entry by the stored key; the formatting methods then get their texts through Text.
 * A selection is stored first and takes effect at the next Load, which follows at once only when
 * "onfly" is set. Each Load leaves at least one language in the list, so the current and saved
 * languages can be returned by reference.
 */
#include "app/zo_multi_language.h"

#include "app/i_zo_program_info.h"
#include "app/i_zo_program_settings.h"
#include "app/path_utils.h"
#include "platform/current_app_module.h"
#include "platform/dynamic_library.h"
#include "platform/resource_module.h"
#include "platform/wide_path.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

constexpr UINT kProductId = 93;
constexpr UINT kCodeId = 94;
constexpr UINT kSizeUnitsId = 95;
constexpr UINT kSpeedUnitsId = 96;
constexpr UINT kRegionId = 97;
constexpr UINT kNameId = 98;
constexpr const wchar_t* kCurrentKey = L"Language\\Current";
constexpr const wchar_t* kSizeUnits = L"bytes KB MB GB TB";
constexpr const wchar_t* kSpeedUnits = L"bytes/sec KB/s MB/s GB/s TB/s";

LanguageInfo BuiltInEnglish() { return LanguageInfo{L"English", L"en", L"", L""}; }

std::vector<std::wstring> Words(const std::wstring& text) {
    std::wistringstream in(text);
    std::vector<std::wstring> words;
    std::wstring word;
    while (in >> word) words.push_back(word);
    return words;
}

}  // namespace

ZoMultiLanguage::ZoMultiLanguage(IZoQueryInterface* registry) : registry_(registry) { Load(); }

// The application module must still exist here, unless SetAppModule was last given null. Its
// resource handle is cleared before the library is unloaded, and only if it is still this object's
// library.
ZoMultiLanguage::~ZoMultiLanguage() {
    if (appModule_ && appModule_->GetResourceInstance() == library_)
        appModule_->SetResourceInstance(nullptr);
    FreeLibrary();
}

void ZoMultiLanguage::FreeLibrary() {
    if (library_) ::FreeLibrary(library_);
    library_ = nullptr;
}

std::wstring ZoMultiLanguage::LibraryFolder() const {
    std::wstring folder = registry_->GetInitParam("ZoMultiLanguage")->GetString("dll_dir", L"lang");
    // An empty folder gets no slash, which would turn it into the absolute path "/". The default
    // "lang" becomes "lang/" and is taken relative to the module.
    if (!folder.empty() && folder.back() != L'/') folder += L'/';
    return IsAbsolutePath(folder) ? folder : MakeModuleRelativePath(folder);
}

// Each returned candidate holds a loaded library that the caller must free or keep. A folder that
// cannot be read ends the loop through the error code and gives an empty list.
std::vector<ZoMultiLanguage::Candidate> ZoMultiLanguage::Scan() const {
    std::vector<Candidate> found;
    std::wstring product = ComponentAccessor<IZoProgramInfo>(registry_).Get()->GetProductName();
    std::error_code error;
    std::filesystem::directory_iterator it(PathFromWide(LibraryFolder()), error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (it->path().extension() != ".so") continue;
        std::wstring path = WideFromPath(it->path());
        HMODULE module = LoadLibraryW(path.c_str());
        if (!module) continue;
        const wchar_t* name = FindModuleString(module, kProductId);
        const wchar_t* code = FindModuleString(module, kCodeId);
        const wchar_t* title = FindModuleString(module, kNameId);
        if (!name || product != name || !code || !title) {
            ::FreeLibrary(module);
            continue;
        }
        Candidate candidate;
        candidate.module = module;
        candidate.info.name = title;
        candidate.info.code = code;
        const wchar_t* region = FindModuleString(module, kRegionId);
        // Code "en" with region "EN" is listed like a library without a region, while "en" with
        // "US" keeps its region.
        if (region && *region && !(candidate.info.code == L"en" && std::wstring(region) == L"EN"))
            candidate.info.region = region;
        candidate.info.libraryPath = path;
        found.push_back(candidate);
    }
    return found;
}

void ZoMultiLanguage::Load() {
    FreeLibrary();
    languages_.clear();
    current_ = 0;
    auto params = registry_->GetInitParam("ZoMultiLanguage");
    bool noLibraries = params->GetInt("nodlls", 0) != 0;
    auto settings = ComponentAccessor<IZoProgramSettings>(registry_).Get();
    std::wstring chosen = noLibraries ? L"en" : settings->ReadString(kCurrentKey, L"en");
    std::map<std::wstring, Candidate> byKey;
    if (!noLibraries) {
        for (Candidate& candidate : Scan()) {
            // The first library of a key, as the folder lists them, wins.
            if (!byKey.emplace(candidate.info.GetKey(), candidate).second)
                ::FreeLibrary(candidate.module);
        }
    }
    // This return comes before the setting is written, so running with "nodlls" or an empty folder
    // keeps the user's stored choice.
    if (byKey.empty()) {
        languages_.push_back(BuiltInEnglish());
        return;
    }
    for (auto& [key, candidate] : byKey) languages_.push_back(candidate.info);
    std::sort(languages_.begin(), languages_.end(),
              [](const LanguageInfo& a, const LanguageInfo& b) {
                  return a.code != b.code ? a.code < b.code : a.region < b.region;
              });
    // With "fr" stored and libraries for "de" and "en", "en" is taken; with only "de" and "it",
    // the first key, "de". The result is written back, so the setting names a language that is
    // present.
    std::wstring key = byKey.count(chosen)  ? chosen
                       : byKey.count(L"en") ? L"en"
                                            : byKey.begin()->first;
    settings->WriteString(kCurrentKey, key);
    for (auto& [otherKey, candidate] : byKey)
        if (otherKey != key) ::FreeLibrary(candidate.module);
    library_ = byKey[key].module;
    // The index is looked up after sorting, since it refers to positions in the sorted list.
    for (std::size_t i = 0; i < languages_.size(); ++i)
        if (languages_[i].GetKey() == key) current_ = static_cast<int>(i);
}

const LanguageInfo& ZoMultiLanguage::GetCurrentLanguage() {
    return languages_[static_cast<std::size_t>(current_)];
}
const std::vector<LanguageInfo>& ZoMultiLanguage::GetLanguages() { return languages_; }
HINSTANCE ZoMultiLanguage::GetResourceModule() { return library_; }

void ZoMultiLanguage::ApplyResourceModule() {
    if (appModule_) appModule_->SetResourceInstance(library_);
}

// The pointer is kept so that a later reload can hand over the new library as well.
void ZoMultiLanguage::SetAppModule(CAppModule* module) {
    appModule_ = module;
    ApplyResourceModule();
}

void ZoMultiLanguage::SelectLanguage(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= languages_.size()) return;
    auto settings = ComponentAccessor<IZoProgramSettings>(registry_).Get();
    std::wstring key = languages_[static_cast<std::size_t>(index)].GetKey();
    // The comparison is with the stored key, not the language in use, so choosing the stored
    // language again emits no signal.
    if (key == settings->ReadString(kCurrentKey, L"")) return;
    settings->WriteString(kCurrentKey, key);
    if (registry_->GetInitParam("ZoMultiLanguage")->GetInt("onfly", 0) != 0) {
        Load();
        // Load has already freed the old library, so the application module gets the new handle
        // before the slots run and may load resources.
        ApplyResourceModule();
        reloaded_();
    }
    selected_(index);
}

boost::signals2::connection ZoMultiLanguage::ConnectLanguageSelected(
    const LanguageSelectedSignal::slot_type& slot) {
    return selected_.connect(slot);
}

boost::signals2::connection ZoMultiLanguage::ConnectLanguageReloaded(
    const LanguageReloadedSignal::slot_type& slot) {
    return reloaded_.connect(slot);
}

std::optional<std::wstring> ZoMultiLanguage::LookUp(UINT id) const {
    if (const wchar_t* text = FindModuleString(library_, id)) return std::wstring(text);
    return std::nullopt;
}

// Each id that falls back to the default is remembered once, under the lock, for MissingTextIds.
std::wstring ZoMultiLanguage::Text(UINT id, const wchar_t* def) const {
    if (std::optional<std::wstring> text = LookUp(id)) return *text;
    std::lock_guard<std::mutex> lock(missingLock_);
    missing_.insert(id);
    return def ? def : L"";
}

std::set<UINT> ZoMultiLanguage::MissingTextIds() const {
    std::lock_guard<std::mutex> lock(missingLock_);
    return missing_;
}

std::wstring& ZoMultiLanguage::FormatStringArgs(std::wstring& out, UINT id,
                                                const wchar_t* defaultFormat,
                                                const std::vector<LanguageFormatArg>& args) {
    std::wstring fallback = defaultFormat ? defaultFormat : L"";
    std::wstring text = Text(id, defaultFormat);
    // A translation whose directives differ from the English text's would take the arguments by
    // other types than the caller gave; the English text is used instead.
    if (defaultFormat && text != fallback &&
        LanguageFormatDirectives(text) != LanguageFormatDirectives(fallback))
        text = fallback;
    // If formatting fails, the caller gets the text with its directives unfilled.
    if (!FormatLanguageText(text, args, out)) out = text;
    return out;
}

bool ZoMultiLanguage::LoadLanguageString(const std::wstring& key, UINT id, std::wstring& out) {
    // "pt-BR" splits into code "pt" and region "BR"; a key without a dash has an empty region.
    auto dash = key.find(L'-');
    std::wstring code = key.substr(0, dash);
    std::wstring region = dash == std::wstring::npos ? L"" : key.substr(dash + 1);
    bool found = false;
    bool done = false;
    for (Candidate& candidate : Scan()) {
        if (!done && candidate.info.code == code) {
            std::wstring libraryRegion;
            if (code != L"en") {
                const wchar_t* r = FindModuleString(candidate.module, kRegionId);
                libraryRegion = r ? r : L"";
            }
            if (libraryRegion == region) {
                if (const wchar_t* text = FindModuleString(candidate.module, id)) {
                    out = text;
                    found = true;
                }
                // The first matching library settles the search even when it lacks the text. The
                // loop still runs on, because every library Scan loaded has to be freed.
                done = true;
            }
        }
        ::FreeLibrary(candidate.module);
    }
    return found;
}

// This differs from the current language after a selection that was stored without a reload.
const LanguageInfo& ZoMultiLanguage::GetSavedLanguage() {
    std::wstring saved = ComponentAccessor<IZoProgramSettings>(registry_).Get()->ReadString(
        kCurrentKey, L"en");
    for (auto& language : languages_)
        if (language.GetKey() == saved) return language;
    for (auto& language : languages_)
        if (language.GetKey() == L"en") return language;
    return languages_.front();
}

std::wstring ZoMultiLanguage::FormatUnits(std::int64_t value, UINT id, const wchar_t* def) {
    int steps = 0;
    std::int64_t fraction = 0;
    // Dividing starts at 1000, not 1024, which keeps the whole part to three digits: 1000 gives
    // "0.97 KB" and 1536 gives "1.50 KB". Only the last remainder counts, and the fraction is cut
    // off, not rounded.
    while (value > 999) {
        std::int64_t remainder = value % 1024;
        fraction = remainder * 100 / 1024;
        value /= 1024;
        ++steps;
    }
    std::vector<std::wstring> words = Words(Text(id, def));
    // The text must hold exactly five units, one per step; a value that needs a sixth gives an
    // empty string.
    if (words.size() != 5 || steps >= 5) return {};
    std::wstring out = std::to_wstring(value);
    if (steps > 0) {
        out += L'.';
        if (fraction < 10) out += L'0';
        out += std::to_wstring(fraction);
    }
    return out + L' ' + words[static_cast<std::size_t>(steps)];
}

std::wstring& ZoMultiLanguage::FormatSize(std::wstring& out, std::int64_t bytes) {
    out = FormatUnits(bytes, kSizeUnitsId, kSizeUnits);
    return out;
}

std::wstring& ZoMultiLanguage::FormatSpeed(std::wstring& out, std::int64_t bytesPerSecond) {
    out = FormatUnits(bytesPerSecond, kSpeedUnitsId, kSpeedUnits);
    return out;
}

std::wstring& ZoMultiLanguage::FormatByteCount(std::wstring& out, std::int64_t bytes) {
    std::vector<std::wstring> words = Words(Text(kSizeUnitsId, kSizeUnits));
    if (words.size() != 5) {
        out.clear();
        return out;
    }
    std::wstring digits = bytes > 0 ? std::to_wstring(bytes) : L"0";
    std::wstring grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 has six left at
        // index 1 and three at index 4, giving "1,234,567". Negative counts were turned into "0"
        // above.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += L',';
        grouped += digits[i];
    }
    out = grouped + L' ' + words[0];
    return out;
}
