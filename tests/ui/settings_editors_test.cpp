// The output settings as the user edits them in the program: the Destination, Existing Files and
// Filename Template dialogs opened from the source list's settings rows, then a conversion that
// follows what was chosen; the Options dialog; and the Language menu.

#include "tests/support/fake_companion.h"
#include "tests/support/file_bytes.h"
#include "tests/ui/dialog_steps.h"
#include "tests/ui/road_session.h"

#include "app/i_zo_check_for_update.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_program_settings.h"
#include "platform/display/dialog_resize.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_menu.h"
#include "playlist/i_zo_encoding_out_files.h"
#include "tests/support/real_input.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"
#include "ui/c_options_dlg.h"
#include "ui/dialogs/c_out_files_pattern_dlg.h"
#include "ui/main/c_main_dlg.h"
#include "ui/main/c_toolbar_dlg.h"
#include "ui/track_list/destination_logic.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr int kDestinationRow = 0;
constexpr int kExistingFilesRow = 1;
constexpr int kTemplateRow = 2;

std::wstring ItemText(HWND dialog, int id) {
    return test::RoadSession::Text(GetDlgItem(dialog, id));
}

class SettingsEditorsTest : public ::testing::Test {
protected:
    SettingsEditorsTest() {
        fs::create_directories(sources_);
        fs::copy_file(test::Media::Get("mp4_h264_aac"), sources_ / "clip.mp4");
    }

    // The clip in the session's list under the MP4 preset, its output going to the folder out.
    void AddClipWithOutputsIn(test::RoadSession& session, const fs::path& out) {
        fs::create_directories(out);
        session.SendOutputsTo(out);
        session.AddFiles({sources_ / "clip.mp4"}, 1);
        ASSERT_TRUE(session.UsePreset("MP4"));
    }

    test::TempDir dir_;
    fs::path sources_ = dir_.path() / "sources";
    test::DialogSteps steps_;
};

}  // namespace

TEST_F(SettingsEditorsTest, TheDestinationDialogChoosesTheFolderTheOutputsLandIn) {
    test::RoadSession session;
    session.AddFiles({sources_ / "clip.mp4"}, 1);
    ASSERT_TRUE(session.UsePreset("MP4"));
    const fs::path out = dir_.path() / "chosen out";
    fs::create_directories(out);

    steps_.When(L"Destination", [&](HWND dialog) {
        // The source folder first: the specific folder stays stored and shown.
        const std::wstring before = ItemText(dialog, DestinationLogic::kFolderEdit);
        SendDlgItemMessageW(dialog, DestinationLogic::kSourceFolderRadio, BM_CLICK, 0, 0);
        EXPECT_EQ(IsDlgButtonChecked(dialog, DestinationLogic::kSpecificFolderRadio),
                  BST_UNCHECKED);
        EXPECT_EQ(ItemText(dialog, DestinationLogic::kFolderEdit), before);
        // Then a folder of its own through the browse button, which makes it the destination.
        SendDlgItemMessageW(dialog, DestinationLogic::kSpecificFolderRadio, BM_CLICK, 0, 0);
        uiscript::PushAnswer("folder", out.wstring());
        EXPECT_TRUE(test::DialogSteps::ClickToolButton(dialog, DestinationLogic::kBrowseCommand));
        EXPECT_EQ(ItemText(dialog, DestinationLogic::kFolderEdit), out.wstring() + L"/");
        EXPECT_EQ(IsDlgButtonChecked(dialog, DestinationLogic::kSpecificFolderRadio), BST_CHECKED);
        // Enter has nothing to confirm: it only closes, keeping what was chosen.
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    session.ClickSettingsRow(kDestinationRow);
    EXPECT_EQ(test::RoadSession::Cell(session.SettingsList(), kDestinationRow, 1),
              out.wstring() + L"/");
    EXPECT_EQ(ComponentAccessor<IZoProgramSettings>(GetProgramMgr())
                  .Get()
                  ->ReadInt(L"Destination\\Type", -1),
              1);

    session.ConvertAll();
    EXPECT_EQ(test::FileNames(out), std::vector<std::string>{"clip.mp4"});
    EXPECT_EQ(test::FileNames(sources_), std::vector<std::string>{"clip.mp4"});
}

TEST_F(SettingsEditorsTest, EachExistingFilesRuleHoldsWhenAnOutputExists) {
    test::RoadSession session;
    const fs::path out = dir_.path() / "out";
    ASSERT_NO_FATAL_FAILURE(AddClipWithOutputsIn(session, out));
    const std::string kept = "an earlier output";

    struct Case {
        const wchar_t* rule;
        const char* answer;  // to the overwrite question, when one is asked
        bool replaced;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {L"Overwrite", nullptr, true, {"clip.mp4"}},
        {L"Skip", nullptr, false, {"clip.mp4"}},
        {L"Ask", "7", false, {"clip.mp4"}},  // "No"
        {L"Ask", "6", true, {"clip.mp4"}},   // "Yes"
        {L"Add number", nullptr, false, {"clip (1).mp4", "clip.mp4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.rule).toStdString() + (c.answer ? c.answer : ""));
        for (const auto& entry : fs::directory_iterator(out)) fs::remove(entry.path());
        std::ofstream(out / "clip.mp4", std::ios::binary) << kept;

        steps_.When(L"Existing Files", [&](HWND dialog) {
            // The rules are listed Ask, Skip, Overwrite, Add number; choosing one stores it.
            HWND combo = GetDlgItem(dialog, DestinationLogic::kIfExistCombo);
            ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
            const LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(c.rule));
            ASSERT_NE(at, CB_ERR);
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
            SendMessageW(dialog, WM_COMMAND,
                         MAKEWPARAM(DestinationLogic::kIfExistCombo, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(combo));
            EXPECT_FALSE(ItemText(dialog, DestinationLogic::kIfExistDescription).empty());
            PostMessageW(dialog, WM_CLOSE, 0, 0);
        });
        session.ClickSettingsRow(kExistingFilesRow);
        EXPECT_EQ(test::RoadSession::Cell(session.SettingsList(), kExistingFilesRow, 1), c.rule);

        if (c.answer) uiscript::PushAnswer("messagebox", QString(c.answer).toStdWString());
        session.ConvertAll();
        if (c.answer) {
            EXPECT_FALSE(uiscript::TakeAnswer("messagebox")) << "the question was not asked";
        }
        EXPECT_EQ(test::FileNames(out), c.files);
        EXPECT_EQ(test::ReadFileBytes(out / "clip.mp4") != kept, c.replaced);
    }
}

TEST_F(SettingsEditorsTest, ATagInsertedIntoThePatternNamesTheOutput) {
    test::RoadSession session;
    const fs::path out = dir_.path() / "out";
    ASSERT_NO_FATAL_FAILURE(AddClipWithOutputsIn(session, out));

    steps_.When(L"Filename Template", [&](HWND dialog) {
        HWND edit = GetDlgItem(dialog, COutFilesPatternDlg::kPatternEdit);
        HWND preview = GetDlgItem(dialog, COutFilesPatternDlg::kPreviewList);
        EXPECT_EQ(test::RoadSession::Text(edit), L"<Filename>");
        EXPECT_EQ(test::RoadSession::Cell(preview, 0, 0), L"clip");
        // The user types a prefix and inserts the first tag of the menu (the title) after it. The
        // track's title comes in meanwhile: the preview follows.
        PlaylistItemId id = 0;
        PlaylistItemPtr track = session.Playlists()->GetItemAt(0, &id);
        ASSERT_TRUE(track);
        track->meta.Set(MetaType::Title, L"Clip Title");
        session.Playlists()->NotifyItemChanged(id);
        SetWindowTextW(edit, L"x-");
        SendMessageW(edit, EM_SETSEL, 2, 2);
        uiscript::PushAnswer("popup", std::to_wstring(COutFilesPatternDlg::kFirstTagCommand));
        SendDlgItemMessageW(dialog, COutFilesPatternDlg::kInsertButton, BM_CLICK, 0, 0);
        EXPECT_EQ(test::RoadSession::Text(edit), L"x-<Title>");
        EXPECT_EQ(test::RoadSession::Cell(preview, 0, 0), L"x-Clip Title");
        // Emptied, every name is empty.
        SetWindowTextW(edit, L"");
        EXPECT_EQ(test::RoadSession::Cell(preview, 0, 0), L"<<empty string>>");
        // A built-in pattern replaces the whole text.
        uiscript::PushAnswer("popup", std::to_wstring(COutFilesPatternDlg::kFirstPatternCommand));
        SendDlgItemMessageW(dialog, COutFilesPatternDlg::kInsertButton, BM_CLICK, 0, 0);
        std::vector<std::wstring> patterns;
        ComponentAccessor<IZoEncodingOutFiles>(GetProgramMgr()).Get()->GetPresetPatterns(patterns);
        ASSERT_FALSE(patterns.empty());
        EXPECT_EQ(test::RoadSession::Text(edit), patterns.front());
        SetWindowTextW(edit, L"x-<Title>");
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    session.ClickSettingsRow(kTemplateRow);
    EXPECT_EQ(test::RoadSession::Cell(session.SettingsList(), kTemplateRow, 1), L"x-<Title>");

    session.ConvertAll();
    EXPECT_EQ(test::FileNames(out), std::vector<std::string>{"x-Clip Title.mp4"});
}

TEST_F(SettingsEditorsTest, OptionsAreStoredOnOkOnlyAndTheGlassLookIsShownUnavailable) {
    test::RoadSession session;
    auto settings = ComponentAccessor<IZoProgramSettings>(GetProgramMgr()).Get();
    const HWND before = session.MainDialog();

    steps_.When(L"Options", [&](HWND dialog) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, COptionsDlg::kShowLog), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, COptionsDlg::kOpenFolder), BST_UNCHECKED);
        EXPECT_EQ(ItemText(dialog, COptionsDlg::kPlayInPlayer),
                  L"Listen output files with Tonesphere");
        // The launcher's progress is offered; the glass look, stored on, reads off and unavailable.
        EXPECT_EQ(ItemText(dialog, COptionsDlg::kTaskbar), L"Show progress on the launcher icon");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, COptionsDlg::kTaskbar)));
        EXPECT_EQ(ItemText(dialog, COptionsDlg::kUseAero), L"Glass look (not available on Linux)");
        EXPECT_EQ(IsDlgButtonChecked(dialog, COptionsDlg::kUseAero), BST_UNCHECKED);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, COptionsDlg::kUseAero)));
        test::Click(qtview::WidgetOf(GetDlgItem(dialog, COptionsDlg::kUseAero)));
        EXPECT_EQ(IsDlgButtonChecked(dialog, COptionsDlg::kUseAero), BST_UNCHECKED);
        for (int box : {COptionsDlg::kShowLog, COptionsDlg::kOpenFolder})
            SendDlgItemMessageW(dialog, box, BM_CLICK, 0, 0);
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessageW(session.Dispatch(), WM_COMMAND, ID_OPTIONS, 0);
    session.Pump();
    EXPECT_EQ(settings->ReadInt(L"AtFinish\\ShowLog", -1), 0);
    EXPECT_EQ(settings->ReadInt(L"AtFinish\\OpenFolder", -1), 1);
    EXPECT_EQ(settings->ReadInt(L"AtFinish\\PlayInTSP", -1), 0);
    // The glass look's stored value is left alone, and the main window stays.
    EXPECT_EQ(settings->ReadInt(L"General\\UseAero", -1), -1);
    EXPECT_EQ(session.MainDialog(), before);

    // Cancel (here the close box) stores nothing.
    steps_.When(L"Options", [&](HWND dialog) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, COptionsDlg::kOpenFolder), BST_CHECKED);
        SendDlgItemMessageW(dialog, COptionsDlg::kOpenFolder, BM_CLICK, 0, 0);
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    SendMessageW(session.Dispatch(), WM_COMMAND, ID_OPTIONS, 0);
    session.Pump();
    EXPECT_EQ(settings->ReadInt(L"AtFinish\\OpenFolder", -1), 1);
}

namespace {

std::wstring MenuText(HMENU menu, int position) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 128, MF_BYPOSITION);
    return text;
}

// The main window's command bar. The settings store outlives a session here, and a main window
// without the glass look has a size grip that carries the bar's id too.
HWND CommandBarOf(HWND root) {
    for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[32] = {};
        GetClassNameW(child, cls, 32);
        if (GetDlgCtrlID(child) == CToolbarDlg::kMenuBarId && std::wstring(cls) == L"ZoCommandBar")
            return child;
        if (HWND inner = CommandBarOf(child)) return inner;
    }
    return nullptr;
}

}  // namespace

// Tools > Tonesphere starts the installed companion player as a program, without arguments; the
// desktop's opener would only have opened its file as a document.
TEST_F(SettingsEditorsTest, AnInstalledProductOfTheToolsMenuStartsAsAProgram) {
    test::RoadSession session;
    // Installed once the program runs: its start would set up the player's crash reporter.
    test::FakeCompanion player(session.home.path() / "player");
    SendMessageW(session.MainDialog(), WM_COMMAND, ID_PRODUCT_FIRST, 0);
    session.Pump();
    const auto runs = player.WaitForRuns(test::FakeCompanion::kPlayer, 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].empty());
}

TEST_F(SettingsEditorsTest, TheLanguageMenuSwitchesMenusAndDialogsToTheChosenLanguageAndBack) {
    test::RoadSession session(QString(LANGUAGE_LIBRARIES).toStdWString());
    const auto& languages =
        ComponentAccessor<IZoMultiLanguage>(GetProgramMgr()).Get()->GetLanguages();
    UINT german = 0, english = 0;
    for (std::size_t i = 0; i < languages.size(); ++i) {
        if (languages[i].code == L"de") german = ID_LANGUAGE_FIRST + static_cast<UINT>(i);
        if (languages[i].code == L"en") english = ID_LANGUAGE_FIRST + static_cast<UINT>(i);
    }
    ASSERT_TRUE(german && english);

    // Tools: the Language sub-menu, a separator, the maker's other products, a separator, the
    // menu's own items.
    auto tools = [&] { return GetSubMenu(GetMenu(session.Dispatch()), 0); };
    EXPECT_EQ(MenuText(GetMenu(session.Dispatch()), 0), L"&Tools");
    EXPECT_EQ(MenuText(tools(), 0), L"Language");
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(tools(), 0)), static_cast<int>(languages.size()));
    EXPECT_EQ(GetMenuState(tools(), 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    EXPECT_EQ(MenuText(tools(), 2), L"Tonesphere");
    EXPECT_EQ(GetMenuItemID(tools(), 2), ID_PRODUCT_FIRST);
    const int count = GetMenuItemCount(tools());
    EXPECT_EQ(MenuText(tools(), count - 1), L"&Options");

    SendMessageW(session.MainDialog(), WM_COMMAND, german, 0);
    session.Pump();
    EXPECT_EQ(MenuText(GetMenu(session.Dispatch()), 0), L"&Extras");
    EXPECT_EQ(MenuText(tools(), 0), L"Sprache");
    EXPECT_EQ(test::RoadSession::Cell(session.SettingsList(), kDestinationRow, 0), L"Zielordner");
    // The chosen language carries the mark when the menu opens.
    HWND bar = CommandBarOf(session.MainDialog());
    ASSERT_NE(bar, nullptr);
    HMENU list = GetSubMenu(tools(), 0);
    SendMessageW(bar, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(list), 0);
    EXPECT_EQ(GetMenuState(list, german, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(GetMenuState(list, english, MF_BYCOMMAND) & MF_CHECKED, 0u);
    steps_.When(L"Zielordner", [&](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, DestinationLogic::kSourceFolderRadio), L"Ordner der Quelldatei");
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    session.ClickSettingsRow(kDestinationRow);

    SendMessageW(session.MainDialog(), WM_COMMAND, english, 0);
    session.Pump();
    EXPECT_EQ(MenuText(GetMenu(session.Dispatch()), 0), L"&Tools");
    EXPECT_EQ(test::RoadSession::Cell(session.SettingsList(), kDestinationRow, 0), L"Destination");
    steps_.When(L"Destination", [&](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); });
    session.ClickSettingsRow(kDestinationRow);
}
