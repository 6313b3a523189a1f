// The German module against the built-in English: every string, dialog, menu and key table of the
// one is in the other with the same controls and directives; and the program, walked through its
// windows in English and then in German, loads no text that the language in use lacks and shows
// no English text that German translates.

#include "tests/ui/dialog_steps.h"
#include "tests/ui/road_session.h"

#include "app/i_zo_multi_language.h"
#include "app/i_zo_program_info.h"
#include "app/language_format.h"
#include "app/zo_multi_language.h"
#include "platform/display/win_menu.h"
#include "platform/display/win_tab.h"
#include "platform/dynamic_library.h"
#include "tests/support/test_media.h"
#include "ui/main/c_main_dlg.h"
#include "ui/main/main_logic.h"
#include "ui/track_list/destination_logic.h"

#include <QString>

#include <gtest/gtest.h>

#include <cwctype>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

// The string that names a language in the Language menu, in that language.
constexpr UINT kLanguageNameId = 98;

// UTF-8 for the failure messages, which go to narrow streams.
std::string Narrow(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }
// Reads a null text as an empty one, so a table entry without a text and one with "" compare
// equal.
std::wstring Wide(const wchar_t* text) { return text ? text : L""; }

// Asks the module for its exported zo_resource_table function and calls it. A module without that
// export gives null, which the caller has to test before it reads the table.
const ResourceTable* TableOf(HMODULE module) {
    auto function = reinterpret_cast<ResourceTableFunction>(
        GetProcAddress(module, "zo_resource_table"));
    return function ? function() : nullptr;
}

// A language library of the build, loaded for the test's length.
class Library {
public:
    // A library that does not load leaves module_ null. Table then answers null too, and the test
    // stops at its ASSERT_NE instead of reading through a bad handle.
    explicit Library(const char* name) {
        const std::wstring path = QString(LANGUAGE_LIBRARIES).toStdWString() + L"/" +
                                  QString(name).toStdWString();
        module_ = LoadLibraryW(path.c_str());
    }
    ~Library() {
        if (module_) FreeLibrary(module_);
    }
    // The destructor frees the module, so a copy would free the same handle twice.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    HMODULE Module() const { return module_; }
    const ResourceTable* Table() const { return module_ ? TableOf(module_) : nullptr; }

private:
    HMODULE module_ = nullptr;
};

// Indexes a table by id. The map holds pointers into the list and no copies, so the list, and the
// library it lies in, must outlive the map. Of two entries with the same id the first stays, as
// emplace does not overwrite.
template <class T>
std::map<int, const T*> ById(const T* list, int count) {
    std::map<int, const T*> byId;
    for (int i = 0; i < count; ++i) byId.emplace(static_cast<int>(list[i].id), &list[i]);
    return byId;
}

// The ids of the one table that the other lacks, either way.
void ExpectSameIds(const auto& english, const auto& german, const char* what) {
    // EXPECT and not ASSERT, so that one run names every id that is lacking. The callers then skip
    // such ids in their own loops.
    for (const auto& [id, entry] : english)
        EXPECT_TRUE(german.count(id)) << "German lacks " << what << " " << id;
    for (const auto& [id, entry] : german)
        EXPECT_TRUE(english.count(id)) << "English lacks " << what << " " << id;
}

// No two entries of one menu level share a mnemonic letter. A pop-up's entries follow it; MF_END
// marks the last entry of a level, and a pop-up that carries it ends its level with its own.
void ExpectDistinctMnemonics(const MenuTemplate& menu, const char* language) {
    // One menu level still open: the letters taken so far, each with the text that took it, and
    // whether the last pop-up met on the level carried MF_END, in which case the level closes
    // together with that pop-up's own.
    struct Level {
        std::map<wchar_t, std::wstring> letters;
        bool endsWithChild = false;
    };
    // The stack starts with the menu's top level. It runs empty when that level has ended, and the
    // loop stops there.
    std::vector<Level> levels(1);
    for (int i = 0; i < menu.itemCount && !levels.empty(); ++i) {
        const MenuItemTemplate& item = menu.items[i];
        const std::wstring text = Wide(item.text);
        // The letter is the one after the first ampersand, in lower case: "&Log" and "C&lear" both
        // give 'l', and the second is reported. An ampersand at the very end names no letter.
        const auto amp = text.find(L'&');
        if (amp != std::wstring::npos && amp + 1 < text.size()) {
            const wchar_t letter = static_cast<wchar_t>(std::towlower(text[amp + 1]));
            // On a clash emplace leaves the earlier entry alone, so at->second is the text that
            // had the letter first and the message can name both.
            auto [at, fresh] = levels.back().letters.emplace(letter, text);
            EXPECT_TRUE(fresh) << language << " menu " << menu.id << ": \"" << Narrow(at->second)
                               << "\" and \"" << Narrow(text) << "\" share a mnemonic";
        }
        // For pop-up A with A1 and A2 (MF_END), then pop-up B (MF_END) with B1 (MF_END): A opens a
        // second level and A2 closes it; B marks the top level and opens another; B1 closes that
        // one, and the mark then closes the top level as well.
        if (item.flags & MF_POPUP) {
            // Set before the new level is pushed, since back() means the child's level afterwards.
            // It is assigned anew for each pop-up, so the last one on the level decides.
            levels.back().endsWithChild = (item.flags & MF_END) != 0;
            levels.emplace_back();
        } else if (item.flags & MF_END) {
            levels.pop_back();
            while (!levels.empty() && levels.back().endsWithChild) levels.pop_back();
        }
    }
}

// Takes the four kinds of table in turn: first the ids both ways, then the entries that both
// languages have, field by field. The German library is loaded for the whole test because the maps
// point into its table.
TEST(LanguageCoverageTest, TheGermanModuleHoldsEveryStringDialogMenuAndKeyOfTheProgram) {
    Library german("de.so");
    const ResourceTable* de = german.Table();
    const ResourceTable* en = GetProgramResourceTable();
    ASSERT_NE(de, nullptr);
    ASSERT_NE(en, nullptr);

    const auto enStrings = ById(en->strings, en->stringCount);
    const auto deStrings = ById(de->strings, de->stringCount);
    ExpectSameIds(enStrings, deStrings, "string");
    for (const auto& [id, english] : enStrings) {
        auto it = deStrings.find(id);
        // ExpectSameIds has already reported this id.
        if (it == deStrings.end()) continue;
        const std::wstring englishText = Wide(english->text), germanText = Wide(it->second->text);
        // The wording is free, but a text may be empty only where the other language's is empty
        // too.
        EXPECT_EQ(germanText.empty(), englishText.empty()) << "string " << id;
        // A translation takes its arguments as the English does, or the English is shown instead.
        EXPECT_EQ(LanguageFormatDirectives(germanText), LanguageFormatDirectives(englishText))
            << "string " << id;
    }

    const auto enDialogs = ById(en->dialogs, en->dialogCount);
    const auto deDialogs = ById(de->dialogs, de->dialogCount);
    ExpectSameIds(enDialogs, deDialogs, "dialog");
    for (const auto& [id, english] : enDialogs) {
        auto it = deDialogs.find(id);
        if (it == deDialogs.end()) continue;
        const DialogTemplate& translated = *it->second;
        EXPECT_EQ(translated.style, english->style) << "dialog " << id;
        EXPECT_EQ(translated.exStyle, english->exStyle) << "dialog " << id;
        EXPECT_EQ(Wide(translated.caption).empty(), Wide(english->caption).empty())
            << "dialog " << id;
        // An ASSERT, because the loop below indexes both item lists by the English count and would
        // run past the end of a shorter German one.
        ASSERT_EQ(translated.itemCount, english->itemCount) << "dialog " << id;
        for (int i = 0; i < english->itemCount; ++i) {
            const DialogItemTemplate& a = english->items[i];
            const DialogItemTemplate& b = translated.items[i];
            // Controls are compared by position, so their order must agree as well. The message
            // gives the index because the id is the very thing that may differ.
            EXPECT_EQ(b.id, a.id) << "dialog " << id << " item " << i;
            EXPECT_EQ(Wide(b.className), Wide(a.className)) << "dialog " << id << " item " << i;
            EXPECT_EQ(b.style, a.style) << "dialog " << id << " control " << a.id;
            EXPECT_EQ(Wide(b.text).empty(), Wide(a.text).empty())
                << "dialog " << id << " control " << a.id;
        }
    }

    const auto enMenus = ById(en->menus, en->menuCount);
    const auto deMenus = ById(de->menus, de->menuCount);
    ExpectSameIds(enMenus, deMenus, "menu");
    for (const auto& [id, english] : enMenus) {
        // Stands before the lookup, so the English menu is checked even when German has no
        // counterpart.
        ExpectDistinctMnemonics(*english, "English");
        auto it = deMenus.find(id);
        if (it == deMenus.end()) continue;
        ExpectDistinctMnemonics(*it->second, "German");
        ASSERT_EQ(it->second->itemCount, english->itemCount) << "menu " << id;
        for (int i = 0; i < english->itemCount; ++i) {
            EXPECT_EQ(it->second->items[i].id, english->items[i].id)
                << "menu " << id << " entry " << i;
            // The flags hold MF_POPUP and MF_END, which shape the nesting of this flat list. Equal
            // flags at equal positions mean the same tree of menus.
            EXPECT_EQ(it->second->items[i].flags, english->items[i].flags)
                << "menu " << id << " entry " << i;
            EXPECT_EQ(Wide(it->second->items[i].text).empty(), Wide(english->items[i].text).empty())
                << "menu " << id << " entry " << i;
        }
    }

    const auto enKeys = ById(en->accelerators, en->acceleratorCount);
    const auto deKeys = ById(de->accelerators, de->acceleratorCount);
    ExpectSameIds(enKeys, deKeys, "key table");
    for (const auto& [id, english] : enKeys) {
        auto it = deKeys.find(id);
        if (it == deKeys.end()) continue;
        ASSERT_EQ(it->second->entryCount, english->entryCount) << "keys " << id;
        for (int i = 0; i < english->entryCount; ++i) {
            // Entries are compared by position, and nothing in them may differ: German keeps the
            // same keys for the same commands.
            EXPECT_EQ(it->second->entries[i].fVirt, english->entries[i].fVirt);
            EXPECT_EQ(it->second->entries[i].key, english->entries[i].key);
            EXPECT_EQ(it->second->entries[i].cmd, english->entries[i].cmd);
        }
    }
}

// Every text a window shows: its own, its descendants', the cells and headers of its lists, the
// items of its combo boxes and the labels of its tabs.
void CollectTexts(HWND window, std::vector<std::wstring>& texts) {
    // Empty texts are collected too. They do no harm, since TranslatedEnglish puts no empty text
    // in its set.
    texts.push_back(test::RoadSession::Text(window));
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    const std::wstring cls = name;
    if (cls == L"SysListView32") {
        // The column count is not asked for: the loop ends at the first index for which
        // LVM_GETCOLUMNW answers zero. A list without columns therefore gives no cells either.
        for (int column = 0;; ++column) {
            wchar_t text[256] = {};
            LVCOLUMNW info;
            // The mask asks for the header text alone, which is why the structure's other members
            // can stay unset.
            info.mask = LVCF_TEXT;
            info.pszText = text;
            info.cchTextMax = 256;
            if (!SendMessageW(window, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                              reinterpret_cast<LPARAM>(&info)))
                break;
            texts.push_back(text);
            const auto rows = static_cast<int>(SendMessageW(window, LVM_GETITEMCOUNT, 0, 0));
            for (int row = 0; row < rows; ++row)
                texts.push_back(test::RoadSession::Cell(window, row, column));
        }
    } else if (cls == L"ComboBox") {
        const auto count = static_cast<int>(SendMessageW(window, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[256] = {};
            // CB_GETLBTEXT takes no buffer size and copies the whole item with its terminator. An
            // item of 255 characters just fills the 256 places; a longer one is left out.
            if (SendMessageW(window, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= 256) continue;
            SendMessageW(window, CB_GETLBTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(text));
            texts.push_back(text);
        }
    } else if (cls == L"SysTabControl32") {
        const auto count = static_cast<int>(SendMessageW(window, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[128] = {};
            TCITEMW item;
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 128;
            SendMessageW(window, TCM_GETITEMW, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(&item));
            texts.push_back(text);
        }
    }
    // Goes through the direct children and lets the recursion do the rest. Visibility is not
    // asked, so the texts of hidden controls are collected as well.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        CollectTexts(child, texts);
}

void CollectMenuTexts(HMENU menu, std::vector<std::wstring>& texts) {
    // Entries are read by position, because separators and pop-ups have no command id to find them
    // by. A separator adds an empty text.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        texts.push_back(text);
        if (HMENU sub = GetSubMenu(menu, i)) CollectMenuTexts(sub, texts);
    }
}

// The English texts that German says otherwise: seen in the German program, each is a leftover.
std::set<std::wstring> TranslatedEnglish(const ResourceTable& en, const ResourceTable& de) {
    // A text enters the set as soon as one entry translates it differently. Were the same English
    // text left as it is in another German entry, showing that one would count as a leftover too.
    std::set<std::wstring> english;
    // Takes a pair only if the English is not empty and the German differs: "Options" against
    // "Optionen" goes in, a word spelled alike in both languages stays out.
    auto add = [&](const wchar_t* a, const wchar_t* b) {
        const std::wstring text = Wide(a);
        if (!text.empty() && text != Wide(b)) english.insert(text);
    };
    const auto deStrings = ById(de.strings, de.stringCount);
    for (int i = 0; i < en.stringCount; ++i) {
        auto it = deStrings.find(static_cast<int>(en.strings[i].id));
        // Texts with arguments are only seen filled in; each language's name is its own.
        if (it != deStrings.end() && Wide(en.strings[i].text).find(L'%') == std::wstring::npos &&
            en.strings[i].id != kLanguageNameId)
            add(en.strings[i].text, it->second->text);
    }
    const auto deDialogs = ById(de.dialogs, de.dialogCount);
    for (int i = 0; i < en.dialogCount; ++i) {
        auto it = deDialogs.find(en.dialogs[i].id);
        // Captions and controls are paired by index, which has a meaning only for equal counts.
        // Unequal ones fail in the table test above.
        if (it == deDialogs.end() || it->second->itemCount != en.dialogs[i].itemCount) continue;
        add(en.dialogs[i].caption, it->second->caption);
        for (int j = 0; j < en.dialogs[i].itemCount; ++j)
            add(en.dialogs[i].items[j].text, it->second->items[j].text);
    }
    const auto deMenus = ById(de.menus, de.menuCount);
    for (int i = 0; i < en.menuCount; ++i) {
        auto it = deMenus.find(en.menus[i].id);
        if (it == deMenus.end() || it->second->itemCount != en.menus[i].itemCount) continue;
        for (int j = 0; j < en.menus[i].itemCount; ++j)
            add(en.menus[i].items[j].text, it->second->items[j].text);
    }
    return english;
}

class LanguageWalkTest : public ::testing::Test {
protected:
    // The caption of a dialog of the language in use.
    static std::wstring Caption(HMODULE module, int dialog) {
        // The dialog must exist in the module, as the template found is dereferenced at once.
        return Wide(FindDialogTemplate(module, dialog)->caption);
    }

    // Opens every window of the program the user reaches from the main window and collects what
    // each shows: the main window with its menus, the status text of a convert over an empty list,
    // the three output-settings dialogs, the options, the About box and the log.
    std::vector<std::wstring> Walk(test::RoadSession& session, HMODULE module) {
        // The steps given to steps_ below hold this list and the collect function by reference, so
        // each has to run before Walk returns.
        std::vector<std::wstring> texts;
        auto collect = [&](HWND dialog) {
            CollectTexts(dialog, texts);
            // The close is posted and not sent, so the dialog handles it from its message loop
            // once this callback has returned.
            PostMessageW(dialog, WM_CLOSE, 0, 0);
        };
        // Empties the list so that the convert has nothing to do and says so in the status text.
        // It also gives the second walk the same start, as the first one leaves its clip in the
        // list.
        SendMessageW(session.Dispatch(), WM_COMMAND, ID_REMOVE_ALL, 0);
        session.Pump();
        session.ConvertAll();
        texts.push_back(session.Text(GetDlgItem(session.MainDialog(), MainLogic::kStatusText)));
        session.AddFiles({clip_}, 1);

        // Read after the clip was added, so that the track list has a row whose cells can be
        // collected.
        CollectTexts(session.MainDialog(), texts);
        CollectMenuTexts(GetMenu(session.Dispatch()), texts);
        texts.push_back(session.SourceStatusLine());
        for (int row : {0, 1, 2}) {
            // The step is registered before the click that brings the dialog up. It waits for the
            // caption as the given module has it, so the German walk looks for the German window.
            steps_.When(Caption(module, row == 0 ? 204 : row == 1 ? 212 : 11351), collect);
            session.ClickSettingsRow(row);
        }
        steps_.When(Caption(module, 202), collect);
        SendMessageW(session.Dispatch(), WM_COMMAND, ID_OPTIONS, 0);
        session.Pump();

        std::wstring about;
        auto language = ComponentAccessor<IZoMultiLanguage>(GetProgramMgr()).Get();
        // This caption is put together at run time from string 10094 and the product name, so it
        // is formatted here the same way instead of being read from a dialog template.
        language->FormatString(
            about, 10094, L"About %s",
            ComponentAccessor<IZoProgramInfo>(GetProgramMgr()).Get()->GetFullProductName());
        steps_.When(about, [&](HWND dialog) {
            texts.push_back(about);
            collect(dialog);
        });
        SendMessageW(session.Dispatch(), WM_COMMAND, ID_APP_ABOUT, 0);
        session.Pump();

        SendMessageW(session.Dispatch(), WM_COMMAND, ID_SHOW_LOG, 0);
        session.Pump();
        // The log is read directly and not through a step: the command returns with the window
        // open. It is then hidden, not closed.
        if (CLogDlg* log = session.LogWindow()) {
            EXPECT_EQ(session.Text(log->m_hWnd), Caption(module, 205));
            CollectTexts(log->m_hWnd, texts);
            ShowWindow(log->m_hWnd, SW_HIDE);
        } else {
            // ASSERT macros need a function that returns void; Walk returns the texts, so it
            // records the failure and goes on.
            ADD_FAILURE() << "the log did not open";
        }
        return texts;
    }

    // Must stand before clip_, whose initializer reads its path.
    test::TempDir dir_;
    fs::path clip_ = dir_.path() / "clip.mp4";
    test::DialogSteps steps_;
};

TEST_F(LanguageWalkTest, EveryWindowShowsTheTextsOfTheLanguageInUse) {
    fs::copy_file(test::Media::Get("mp4_h264_aac"), clip_);
    test::RoadSession session(QString(LANGUAGE_LIBRARIES).toStdWString());
    auto language = std::dynamic_pointer_cast<ZoMultiLanguage>(
        ComponentAccessor<IZoMultiLanguage>(GetProgramMgr()).Get());
    ASSERT_NE(language, nullptr);
    UINT german = 0;
    const auto& languages = language->GetLanguages();
    // A language's menu command is ID_LANGUAGE_FIRST plus its index in the list: index 1 gives
    // ID_LANGUAGE_FIRST + 1. Zero stays as the mark for "not found", which the ASSERT below
    // catches.
    for (std::size_t i = 0; i < languages.size(); ++i)
        if (languages[i].code == L"de") german = ID_LANGUAGE_FIRST + static_cast<UINT>(i);
    ASSERT_NE(german, 0u);
    // The first walk is the English one, so the program has to start in English for the comparison
    // to mean anything.
    ASSERT_EQ(language->GetCurrentLanguage().code, L"en");

    const std::vector<std::wstring> english = Walk(session, language->GetResourceModule());
    EXPECT_EQ(language->MissingTextIds(), std::set<UINT>{});

    SendMessageW(session.MainDialog(), WM_COMMAND, german, 0);
    session.Pump();
    ASSERT_EQ(language->GetCurrentLanguage().code, L"de");
    // Asked for only after the switch: the English module would give Walk the English captions to
    // wait for.
    HMODULE module = language->GetResourceModule();
    const std::vector<std::wstring> shown = Walk(session, module);
    EXPECT_EQ(language->MissingTextIds(), std::set<UINT>{});
    const std::set<std::wstring> leftovers = TranslatedEnglish(*GetProgramResourceTable(),
                                                               *TableOf(module));
    for (const std::wstring& text : shown)
        EXPECT_EQ(leftovers.count(text), 0u)
            << "English in the German program: \"" << Narrow(text) << "\"";
    // The walk saw the translated texts it looks for, not an empty window.
    for (const wchar_t* text :
         {L"Auflösung", L"Einstellungen", L"Zielordner", L"Seitenverhältnis", L"Optionen",
          L"Die Liste enthält keine Titel zum Konvertieren", L"Allgemein", L"Leeren"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), std::wstring(text)), shown.end())
            << Narrow(text);
    // The same guard for the first walk: it really collected English texts.
    EXPECT_NE(std::find(english.begin(), english.end(), std::wstring(L"Resolution")),
              english.end());
}

// What the program could not open reaches the log in the language in use: in the German program,
// "Open output folder" of the Destination dialog for a folder that is gone.
TEST_F(LanguageWalkTest, TheLogSaysWhatCouldNotBeOpenedInTheLanguageInUse) {
    test::RoadSession session(QString(LANGUAGE_LIBRARIES).toStdWString());
    auto language = std::dynamic_pointer_cast<ZoMultiLanguage>(
        ComponentAccessor<IZoMultiLanguage>(GetProgramMgr()).Get());
    ASSERT_NE(language, nullptr);
    const auto& languages = language->GetLanguages();
    // Without a German entry no command is sent, and the ASSERT on the current language below ends
    // the test.
    for (std::size_t i = 0; i < languages.size(); ++i)
        if (languages[i].code == L"de")
            SendMessageW(session.MainDialog(), WM_COMMAND, ID_LANGUAGE_FIRST + static_cast<UINT>(i),
                         0);
    session.Pump();
    ASSERT_EQ(language->GetCurrentLanguage().code, L"de");
    // Only a name inside the temporary folder; the test does not create it.
    const fs::path gone = dir_.path() / "gone";
    session.SendOutputsTo(gone);
    SendMessageW(session.Dispatch(), WM_COMMAND, ID_SHOW_LOG, 0);
    session.Pump();

    // The same dialog that row 0 of the settings opens in Walk.
    constexpr int kDestinationDialog = 204;
    steps_.When(Caption(language->GetResourceModule(), kDestinationDialog), [&](HWND dialog) {
        EXPECT_TRUE(test::DialogSteps::ClickToolButton(dialog, DestinationLogic::kOpenCommand));
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    session.ClickSettingsRow(0);

    // The desktop's opener says so once it has ended.
    const std::wstring line = WideFromPath(gone) +
                              L"/ kann nicht geöffnet werden: es ist nicht vorhanden\r\n";
    // The line comes some time after the click, so the wait keeps pumping messages to let it reach
    // the log. If the wait runs out, the EXPECT below fails and prints the whole log.
    test::WaitUntil([&] { return session.LogText().find(line) != std::wstring::npos; },
                    [&] {
                        session.Pump();
                        Sleep(5);
                    });
    EXPECT_NE(session.LogText().find(line), std::wstring::npos) << Narrow(session.LogText());
    // The line was found in German, and no other text asked for on the way was lacking.
    EXPECT_EQ(language->MissingTextIds(), std::set<UINT>{});
}

}  // namespace
