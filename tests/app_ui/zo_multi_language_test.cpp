/*
 * These tests run the language component on real language libraries, copied to a temporary folder
 * that its dll_dir parameter names. Parameters and stored settings are put in place first, and
 * then a test constructs ZoMultiLanguage, which picks its current language from them. The checks
 * follow a text through its sources: the selected library, the program's own resource table, then
 * the default the caller passes. The same object also formats sizes, speeds and counts, using unit
 * words that a library can supply.
 */
#include "app/zo_multi_language.h"
#include "platform/current_app_module.h"
#include "platform/display/win_dialog.h"
#include "resources/program_resources.h"
#include "tests/app_ui/ui_services_fixture.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class LanguageTest : public UiServicesTest {
protected:
    // The base version runs first because the parameters below are set through its registry.
    void SetUp() override {
        UiServicesTest::SetUp();
        SetProgramResources(GetProgramResourceTable());
        for (const char* path : {LANG_EN_PATH, LANG_DE_PATH, LANG_OTHER_PATH})
            fs::copy_file(path, folder.path() / fs::path(path).filename());
        registry.GetInitParam("ZoMultiLanguage")->SetString("dll_dir", folder.Wide());
        registry.GetInitParam("ZoMultiLanguage")->SetInt("onfly", 1);
    }
    // A test may have installed a CAppModule that is local to its body; clearing the pointer keeps
    // later tests from reaching it.
    void TearDown() override {
        SetAppModule(nullptr);
        SetProgramResources(nullptr);
        UiServicesTest::TearDown();
    }

    // Builds a new dialog from the current resource module for each call, reads one item and
    // destroys the dialog again, so a call after a language switch sees the new texts. The zeroed
    // buffer gives an empty text if nothing is read.
    std::wstring DialogItemText(int dialogId, int itemId) {
        HWND dialog = CreateDialogParamW(GetResourceInstance(), MAKEINTRESOURCEW(dialogId), nullptr,
                                         nullptr, 0);
        EXPECT_TRUE(dialog);
        wchar_t text[128] = {};
        GetDlgItemTextW(dialog, itemId, text, 128);
        DestroyWindow(dialog);
        return text;
    }

    test::TempDir folder;
};

// Keeps the order of the list, so comparing keys also checks the positions that SelectLanguage
// takes.
std::vector<std::wstring> Keys(const std::vector<LanguageInfo>& languages) {
    std::vector<std::wstring> keys;
    for (auto& l : languages) keys.push_back(l.GetKey());
    return keys;
}

}  // namespace

TEST_F(LanguageTest, ListsTheProductsLibrariesAndSwitchingChangesFreshDialogs) {
    ZoMultiLanguage language(&registry);
    // The library of another product is skipped.
    EXPECT_EQ(Keys(language.GetLanguages()), (std::vector<std::wstring>{L"de", L"en"}));
    // With nothing stored, English is chosen although German is first in the list, and the choice
    // is written to the settings.
    EXPECT_EQ(language.GetCurrentLanguage().GetKey(), L"en");
    EXPECT_EQ(Settings()->ReadString(L"Language\\Current", L""), L"en");

    CAppModule module;
    SetAppModule(&module);
    // Gives the component the module whose resource instance has to follow the selected language,
    // as checked after the switch.
    language.SetAppModule(&module);
    EXPECT_EQ(DialogItemText(11151, 1), L"Download Now");

    int selected = -1, reloaded = 0;
    language.ConnectLanguageSelected([&](const int& index) { selected = index; });
    language.ConnectLanguageReloaded([&] { ++reloaded; });
    // Index 0 is German, the first key in the list above.
    language.SelectLanguage(0);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(reloaded, 1);
    EXPECT_EQ(language.GetCurrentLanguage().name, L"Deutsch");
    EXPECT_EQ(module.GetResourceInstance(), language.GetResourceModule());
    EXPECT_EQ(DialogItemText(11151, 1), L"Jetzt herunterladen");
    std::wstring text;
    EXPECT_EQ(language.FormatString(text, 407, L"Finished successfully"),
              L"Erfolgreich abgeschlossen");
    // Choosing the stored language again fires nothing.
    language.SelectLanguage(0);
    EXPECT_EQ(reloaded, 1);
    std::wstring notice;
    // A text can be read from a listed language that is not the current one; a language without a
    // library gives false.
    EXPECT_TRUE(language.LoadLanguageString(L"en", 0, notice));
    EXPECT_NE(notice.find(L"restarted"), std::wstring::npos);
    EXPECT_FALSE(language.LoadLanguageString(L"fr", 0, notice));
}

TEST_F(LanguageTest, NoLibrariesMeansBuiltInEnglishAndTheSettingIsLeftAlone) {
    // The copied libraries are still in the folder, so it is this parameter that keeps them from
    // being listed.
    registry.GetInitParam("ZoMultiLanguage")->SetInt("nodlls", 1);
    Settings()->WriteString(L"Language\\Current", L"de");
    ZoMultiLanguage language(&registry);
    ASSERT_EQ(language.GetLanguages().size(), 1u);
    EXPECT_EQ(language.GetCurrentLanguage().name, L"English");
    EXPECT_EQ(language.GetResourceModule(), nullptr);
    EXPECT_EQ(Settings()->ReadString(L"Language\\Current", L""), L"de");
    std::wstring text;
    // The program's own table answers, then the caller's default.
    EXPECT_EQ(language.FormatString(text, 407, L"x"), L"Finished successfully");
    EXPECT_EQ(language.FormatString(text, 9999, L"%d%%", 42), L"42%");
}

TEST_F(LanguageTest, TranslationsWithOtherDirectivesFallBackToTheEnglishText) {
    // With the other libraries gone, xx.so is the sole candidate and becomes the current language,
    // which the checks below depend on.
    fs::remove_all(folder.path());
    fs::create_directories(folder.path());
    fs::copy_file(LANG_MISMATCH_PATH, folder.path() / "xx.so");
    ZoMultiLanguage language(&registry);
    ASSERT_EQ(language.GetCurrentLanguage().code, L"xx");
    std::wstring text;
    // "%s" would read the integer as a text: the English text is used.
    EXPECT_EQ(language.FormatString(text, 500, L"%d files", 3), L"3 files");
    // This translation keeps the %d of the English text, so it is used.
    EXPECT_EQ(language.FormatString(text, 501, L"%d files", 3), L"3 Dateien");
    // Arguments of the wrong kind or number leave the text unformatted.
    EXPECT_EQ(language.FormatString(text, 9999, L"%d files", L"three"), L"%d files");
    // Two directives with one argument: the format comes back as it is, without a partial result.
    EXPECT_EQ(language.FormatString(text, 9999, L"%d and %d", 1), L"%d and %d");
    // Four unit words are unusable.
    EXPECT_EQ(language.FormatSize(text, 1536), L"");
}

TEST_F(LanguageTest, SizesSpeedsAndCounts) {
    registry.GetInitParam("ZoMultiLanguage")->SetInt("nodlls", 1);
    ZoMultiLanguage language(&registry);
    struct Case {
        std::int64_t value;
        const wchar_t* size;
    };
    // The step to the next unit comes at 1000, not 1024: 999 stays in bytes, while 1000 / 1024 =
    // 0.9766 shows as 0.97, cut and not rounded. 1536 / 1024 gives 1.50, and 5 << 30 takes three
    // divisions to reach 5.00 GB. A negative size stays in bytes.
    for (const Case& c : {Case{999, L"999 bytes"}, Case{1000, L"0.97 KB"}, Case{1536, L"1.50 KB"},
                          Case{5LL << 30, L"5.00 GB"}, Case{-5, L"-5 bytes"}}) {
        std::wstring text;
        EXPECT_EQ(language.FormatSize(text, c.value), c.size) << c.value;
    }
    std::wstring text;
    // Four divisions by 1024 still leave 1000, which calls for a fifth; there is no unit for that,
    // so the text is empty.
    EXPECT_EQ(language.FormatSize(text, 1000LL << 40), L"");  // five steps
    EXPECT_EQ(language.FormatSpeed(text, 2048), L"2.00 KB/s");
    EXPECT_EQ(language.FormatByteCount(text, 1234567), L"1,234,567 bytes");
    EXPECT_EQ(language.FormatByteCount(text, 0), L"0 bytes");
}
