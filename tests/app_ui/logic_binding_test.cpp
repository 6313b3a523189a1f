/*
 * Runs dialogs, panels and a plain window with recording objects attached, and checks which
 * messages reach those objects, in what order they attach and detach, and what a modal run
 * answers. A modal call blocks, so the tests steer it with messages posted beforehand or from
 * WM_INITDIALOG, which its own loop then delivers. The later tests drive the real not-installed
 * dialog through a hidden driver window and read back its texts, fonts and links. Resources and
 * the program manager are process-wide pointers: each test sets what it needs and clears it before
 * the objects behind them go away.
 */
#include "app/i_zo_ui_mgr.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"
#include "app_ui/not_installed_dialog.h"
#include "app_ui/zo_logic_as_window.h"
#include "app_ui/zo_logic_filters.h"
#include "app_ui/zo_logic_window.h"
#include "app_ui/zo_our_products.h"
#include "app_ui/zo_show_on_start.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_gdi.h"
#include "platform/display/win_window_display.h"
#include "platform/ui_script.h"
#include "resources/program_resources.h"
#include "tests/support/file_bytes.h"
#include "tests/support/real_input.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const DialogItemTemplate kItems[] = {
    {L"Button", L"OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 5, 5, 40, 14},
    {L"Button", L"Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, 50, 5, 40, 14},
};
// The leading numbers, 900 and 214, match the IDD values of the two dialog classes below. Both
// templates share the same two buttons.
const DialogTemplate kDialogs[] = {
    {900, WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 30, L"Logic", nullptr, 8, kItems, 2},
    {214, WS_POPUP, 0, 0, 0, 100, 30, L"", nullptr, 8, kItems, 2},
};

ResourceTable MakeTable() {
    ResourceTable t;
    t.dialogs = kDialogs;
    // The count is kept by hand and has to follow the number of entries in kDialogs.
    t.dialogCount = 2;
    return t;
}

class TestDialog900 : public CDialogImpl<TestDialog900> {
public:
    enum { IDD = 900 };
    BEGIN_MSG_MAP(TestDialog900)
    END_MSG_MAP()
};

class TestPanel214 : public CDialogImpl<TestPanel214> {
public:
    enum { IDD = 214 };
    BEGIN_MSG_MAP(TestPanel214)
    END_MSG_MAP()
};

// Records what reaches it; reacts through a function.
class RecordingLogic : public ZoBaseLogic {
public:
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD) override {
        // Recorded before react runs, so a message that react answers is in the list as well.
        // Without a react function everything is reported as unhandled.
        messages.push_back(msg);
        return react ? react(msg, wParam, lParam, result) : FALSE;
    }
    bool OnWindowChanged(HWND previous) override {
        // m_window already holds the new handle when this is called, which is why the old one
        // comes as a parameter. Returning false refuses the window.
        changes.emplace_back(previous, m_window);
        return accept;
    }

    bool accept = true;
    std::function<BOOL(UINT, WPARAM, LPARAM, LRESULT&)> react;
    std::vector<UINT> messages;
    std::vector<std::pair<HWND, HWND>> changes;  // (previous, now)
};

// Counts modal dialogs and answers modalAnswer; everything else answers as the null object does.
class FakeSkin : public ZoUiMgrEmpty {
public:
    // With -1 the skin has no answer and RunLogicDialog goes on to its own dialog; another value,
    // such as 5, is taken as the result.
    INT_PTR modalAnswer = -1;
    int modalCalls = 0;
    INT_PTR DoModalDialog(ZoBaseLogic*, UINT, HWND) override {
        ++modalCalls;
        return modalAnswer;
    }
};

class LogicBindingTest : public testing::Test {
protected:
    void SetUp() override { SetProgramResources(&table_); }
    // Clears the pointer while table_ still exists, since the fixture's members are destroyed only
    // after TearDown.
    void TearDown() override { SetProgramResources(nullptr); }
    ResourceTable table_ = MakeTable();
};

}  // namespace

TEST_F(LogicBindingTest, ModalRunsAskTheSkinFirstAndEndThroughTheLogic) {
    FakeSkin skin;
    RecordingLogic logic;
    skin.modalAnswer = 5;
    // The skin's 5 comes straight back and the logic gets no message, so no window was attached to
    // it.
    EXPECT_EQ(RunLogicDialog<TestDialog900>(&logic, nullptr, &skin, 900), 5);
    EXPECT_TRUE(logic.messages.empty());
    // A missing logic or a missing skin manager gives -1, even though this skin would still answer
    // 5.
    EXPECT_EQ(RunLogicDialog<TestDialog900>(nullptr, nullptr, &skin, 900), -1);
    EXPECT_EQ(RunLogicDialog<TestDialog900>(&logic, nullptr, nullptr, 900), -1);

    skin.modalAnswer = -1;
    // The end is posted from WM_INITDIALOG rather than called there, so it is the running modal
    // loop that delivers WM_APP. The logic then ends the dialog through m_modalCb, which is null
    // again after the run.
    logic.react = [&](UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_INITDIALOG) PostMessageW(logic.m_window, WM_APP, 0, 0);
        if (msg == WM_APP) logic.m_modalCb->EndDialog(1);
        return msg == WM_APP ? TRUE : FALSE;
    };
    EXPECT_EQ(RunLogicDialog<TestDialog900>(&logic, nullptr, &skin, 900), 1);
    // One attach, from null to the dialog, and one detach, from the dialog back to null.
    ASSERT_EQ(logic.changes.size(), 2u);
    HWND dialog = logic.changes[0].second;
    EXPECT_EQ(logic.changes[0].first, nullptr);
    // Detached on WM_DESTROY, which the logic never sees; it is told the dialog's handle.
    EXPECT_EQ(logic.changes[1], std::make_pair(dialog, static_cast<HWND>(nullptr)));
    EXPECT_EQ(std::count(logic.messages.begin(), logic.messages.end(), WM_DESTROY), 0);
    EXPECT_EQ(logic.m_window, nullptr);
    EXPECT_EQ(logic.m_modalCb, nullptr);
}

TEST_F(LogicBindingTest, ARefusedWindowEndsAModalDialogAndDetachesAModelessOne) {
    FakeSkin skin;
    RecordingLogic logic;
    logic.accept = false;
    // The skin still answers -1 here, so the own dialog is tried; the logic's refusal then ends
    // the run with -1.
    EXPECT_EQ(RunLogicDialog<TestDialog900>(&logic, nullptr, &skin, 900), -1);
    EXPECT_EQ(logic.m_window, nullptr);

    // Without a modal run to end, the refusal leaves a living window that has no logic.
    HWND panel = CreateLogicDialog<TestPanel214>(&logic, nullptr, &skin);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(IsWindow(panel));
    EXPECT_EQ(logic.m_window, nullptr);
    // The dialog id is answered even while detached.
    EXPECT_EQ(SendMessageW(panel, WM_APP_GET_DIALOG_ID, 0, 0), 214);
    // Drops what was recorded up to the refusal, so that the next check covers only the message
    // sent after it.
    logic.messages.clear();
    SendMessageW(panel, WM_APP + 5, 0, 0);
    EXPECT_TRUE(logic.messages.empty());
    DestroyWindow(panel);  // the dialog object goes with its window (a leak would show here)
}

TEST_F(LogicBindingTest, DefaultModalEndsOnUnhandledCommandsAndSurvivesItsLogic) {
    auto logic = std::make_unique<RecordingLogic>();
    RecordingLogic* raw = logic.get();
    // The logic returns FALSE for the posted WM_COMMAND as well, so it is the dialog itself that
    // ends, with the command's id, IDCANCEL, as the result.
    logic->react = [&](UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_INITDIALOG) PostMessageW(raw->m_window, WM_COMMAND, IDCANCEL, 0);
        return FALSE;
    };
    ZoDefaultModal<900, true> dialog(logic.get());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    // A modeless dialog whose logic is destroyed first routes nothing more to it.
    FakeSkin skin;
    auto panelLogic = std::make_unique<RecordingLogic>();
    HWND panel = CreateLogicDialog<TestPanel214>(panelLogic.get(), nullptr, &skin);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panelLogic->m_window, panel);
    // The logic goes while its window lives on. The panel has to drop its pointer at this point,
    // or the next SendMessageW would call into a freed object. The id 214 must still be answered,
    // as it does not depend on the logic.
    panelLogic.reset();
    SendMessageW(panel, WM_APP + 5, 0, 0);
    EXPECT_EQ(SendMessageW(panel, WM_APP_GET_DIALOG_ID, 0, 0), 214);
    DestroyWindow(panel);
}

TEST(NotInstalledDialog, RunsTheOwnDialogOnlyWithASkinManager) {
    // These tests use the program's real resource table instead of the fixture's two small
    // templates.
    SetProgramResources(GetProgramResourceTable());
    ZoProgramMgr registry;
    registry.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
    SetProgramMgr(&registry);
    // No skin manager component: nothing is shown.
    EXPECT_EQ(ShowNotInstalledDialog("TSP", nullptr), -1);
    registry.RegisterFactory("ZoUiMgr", ZoObjDelayCreate<IZoUiMgr, ZoUiMgrEmpty>(), "");
    // The own dialog runs; closing it answers 2.
    uiscript::PushAnswer("dialog", L"2");
    // The scripted answer has to be queued before this call, because the call returns only when
    // the dialog has ended.
    EXPECT_EQ(ShowNotInstalledDialog("TSP", nullptr), 2);
    uiscript::Reset();
    // The manager is withdrawn before registry, a local of this test, is destroyed.
    SetProgramMgr(nullptr);
    SetProgramResources(nullptr);
}

namespace {

class NavigatingLogic : public RecordingLogic, public ZoLogicDlgBehavior<NavigatingLogic> {};

}  // namespace

TEST_F(LogicBindingTest, TheLogicsDialogFilterTurnsEscapeIntoCancelOnlyWhileAttached) {
    FakeSkin skin;
    NavigatingLogic logic;
    CMessageLoop loop;
    loop.AddMessageFilter(&logic);
    std::vector<int> commands;
    logic.react = [&](UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
        if (msg == WM_COMMAND) {
            commands.push_back(LOWORD(wParam));
            // Ends loop.Run() below; without it the test would stay in the loop after the key was
            // handled.
            PostQuitMessage(0);
            return TRUE;
        }
        return FALSE;
    };
    HWND panel = CreateLogicDialog<TestPanel214>(&logic, nullptr, &skin);
    ASSERT_TRUE(panel);
    // The key goes to the OK button, yet the command that arrives must be IDCANCEL: Escape cancels
    // whichever control it is typed into.
    PostMessageW(GetDlgItem(panel, IDOK), WM_KEYDOWN, VK_ESCAPE, 1);
    loop.Run();
    EXPECT_EQ(commands, std::vector<int>{IDCANCEL});
    DestroyWindow(panel);
    MSG msg;
    msg.hwnd = panel;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_ESCAPE;
    // The same key is handed straight to the filter after the panel is gone. The logic has no
    // window any more, so the message must be left alone.
    EXPECT_FALSE(logic.PreTranslateMessage(&msg));
}

namespace {

class FirstShowLogic : public RecordingLogic, public ZoShowOnStart<FirstShowLogic> {
public:
    BOOL ProcessWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD id) override {
        // Both bases have a ProcessWindowMessage, so the order is spelled out here. What
        // ZoShowOnStart takes is not recorded; WM_SHOWWINDOW must turn up in messages, which shows
        // that it was passed on.
        if (ZoShowOnStart::ProcessWindowMessage(hWnd, msg, wParam, lParam, result)) return TRUE;
        return RecordingLogic::ProcessWindowMessage(hWnd, msg, wParam, lParam, result, id);
    }
    void OnFirstShow() {
        ++firstShows;
        // Lets the test's loop.Run() return once the first show has been reported.
        PostQuitMessage(0);
    }
    int firstShows = 0;
};

// Answers WM_APP + 1 itself; every other message is left to the window's own procedure.
class Takeover {
public:
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result, DWORD id) {
        // Recorded before the checks, so messages left to the window's own procedure, such as
        // WM_NCDESTROY, are listed too.
        seen.push_back(msg);
        if (id != 0 || msg != WM_APP + 1) return FALSE;
        result = 7;
        return TRUE;
    }
    std::vector<UINT> seen;
};

LRESULT CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The counter belongs to the procedure, not to a window, so it outlives the window whose end
    // it counts. WM_APP + 3 reads it through another window of the same class.
    static int ncDestroys = 0;
    if (msg == WM_NCDESTROY) ++ncDestroys;
    if (msg == WM_APP + 1 || msg == WM_APP + 2) return 3;
    if (msg == WM_APP + 3) return ncDestroys;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

TEST_F(LogicBindingTest, ShowOnStartCallsTheFirstShowOnceFromTheLoop) {
    FakeSkin skin;
    FirstShowLogic logic;
    HWND panel = CreateLogicDialog<TestPanel214>(&logic, nullptr, &skin);
    ASSERT_TRUE(panel);
    ShowWindow(panel, SW_SHOW);
    EXPECT_EQ(logic.firstShows, 0);  // not inside the show
    CMessageLoop loop;
    loop.Run();
    EXPECT_EQ(logic.firstShows, 1);
    // The show itself was left to the dialog.
    EXPECT_NE(std::count(logic.messages.begin(), logic.messages.end(), WM_SHOWWINDOW), 0);

    // Hiding and showing again must not queue a second WM_APP_SHOW_ON_START; the peek looks for
    // that message alone and leaves the queue as it is.
    ShowWindow(panel, SW_HIDE);
    ShowWindow(panel, SW_SHOW);
    MSG msg;
    EXPECT_FALSE(
        PeekMessageW(&msg, panel, WM_APP_SHOW_ON_START, WM_APP_SHOW_ON_START, PM_NOREMOVE));
    DestroyWindow(panel);
}

TEST(ZoLogicAsWindow, RoutesToTheMapFirstAndLetsGoAtDestruction) {
    // The static makes the registration happen once per process, so running the test again does
    // not register the same class name twice.
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.lpfnWndProc = CountingProc;
        wc.lpszClassName = L"ZoLogicAsWindowTest";
        return RegisterClassExW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    HWND window = CreateWindowExW(0, L"ZoLogicAsWindowTest", L"", 0, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_TRUE(window);
    // The counter keeps its value between runs in one process, so the test compares against this
    // reading instead of expecting 1.
    const LRESULT ncDestroysBefore = SendMessageW(window, WM_APP + 3, 0, 0);

    ZoLogicAsWindow<Takeover> takeover;
    ASSERT_TRUE(takeover.SubclassWindow(window));
    EXPECT_FALSE(takeover.SubclassWindow(window));  // one window at a time
    EXPECT_EQ(takeover.GetSubclassedWindow(), window);
    EXPECT_EQ(SendMessageW(window, WM_APP + 1, 0, 0), 7);  // answered by the map
    EXPECT_EQ(SendMessageW(window, WM_APP + 2, 0, 0), 3);  // passed on to the window's procedure

    DestroyWindow(window);
    // The window's own procedure still saw its last message, and the handle is forgotten.
    EXPECT_EQ(takeover.GetSubclassedWindow(), nullptr);
    EXPECT_NE(std::count(takeover.seen.begin(), takeover.seen.end(), WM_NCDESTROY), 0);
    HWND second = CreateWindowExW(0, L"ZoLogicAsWindowTest", L"", 0, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    // One more than before: the first window's WM_NCDESTROY went through the map, which did not
    // answer it, and on to CountingProc.
    EXPECT_EQ(SendMessageW(second, WM_APP + 3, 0, 0), ncDestroysBefore + 1);
    // Taken off again, the window answers by itself.
    ASSERT_TRUE(takeover.SubclassWindow(second));
    takeover.UnsubclassWindow();
    // CountingProc's 3 instead of the map's 7 shows that the map is out of the way.
    EXPECT_EQ(SendMessageW(second, WM_APP + 1, 0, 0), 3);
    DestroyWindow(second);
}

namespace {

// Looks at the not-installed dialog from inside its modal loop and presses one of its buttons.
struct NotInstalledLook {
    std::wstring title, name;
    LOGFONTW nameFont{}, dialogFont{};
    bool visible = false;
    int press = IDOK;
};
NotInstalledLook* g_look = nullptr;

HWND FindNotInstalledDialog() {
    HWND dialog = nullptr;
    EnumWindows(
        [](HWND window, LPARAM found) {
            // The dialog is recognised by being visible and having control 11162, the product's
            // name. The enumeration goes on after a match, and the result stays null if nothing
            // fits.
            if (IsWindowVisible(window) && GetDlgItem(window, 11162))
                *reinterpret_cast<HWND*>(found) = window;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&dialog));
    return dialog;
}

LRESULT LookProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Runs on the driver window, but from the dialog's modal loop, so the dialog is open while it
    // is examined. g_look has to be set before WM_APP is posted.
    if (msg != WM_APP) return DefWindowProcW(hwnd, msg, wParam, lParam);
    HWND dialog = FindNotInstalledDialog();
    if (!dialog) return 0;
    wchar_t buffer[128] = {};
    GetWindowTextW(dialog, buffer, 128);
    g_look->title = buffer;
    GetDlgItemTextW(dialog, 11162, buffer, 128);
    g_look->name = buffer;
    g_look->visible = IsWindowVisible(GetDlgItem(dialog, 11162)) &&
                      IsWindowVisible(GetDlgItem(dialog, IDOK));
    GetObjectW(reinterpret_cast<HGDIOBJ>(SendDlgItemMessageW(dialog, 11162, WM_GETFONT, 0, 0)),
               sizeof(LOGFONTW), &g_look->nameFont);
    // The text below the name shows the font the name had.
    auto text = reinterpret_cast<HGDIOBJ>(SendDlgItemMessageW(dialog, 65535, WM_GETFONT, 0, 0));
    // A control without a font of its own answers WM_GETFONT with null; the default GUI font then
    // stands in for the comparison.
    GetObjectW(text ? text : GetStockObject(DEFAULT_GUI_FONT), sizeof(LOGFONTW),
               &g_look->dialogFont);
    if (g_look->press == IDOK) SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    else SendMessageW(dialog, WM_CLOSE, 0, 0);  // the close box
    return 0;
}

// The program's resources and the components the not-installed dialog asks for, for one test.
struct NotInstalledProgram {
    ZoProgramMgr registry;
    NotInstalledProgram() {
        SetProgramResources(GetProgramResourceTable());
        registry.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
        registry.RegisterFactory("ZoUiMgr", ZoObjDelayCreate<IZoUiMgr, ZoUiMgrEmpty>(), "");
        registry.RegisterFactory("ZoOurProducts", ZoObjDelayCreate<IZoOurProducts, ZoOurProducts>(),
                                 "");
        SetProgramMgr(&registry);
    }
    ~NotInstalledProgram() {
        // The destructor's body runs before registry is destroyed, so the process-wide pointer
        // never outlasts it.
        SetProgramMgr(nullptr);
        SetProgramResources(nullptr);
    }
};

}  // namespace

TEST(NotInstalledDialog, NamesTheProductInBoldAndEndsWithItsButtons) {
    NotInstalledProgram program;
    // Nothing may reach a real browser from here.
    test::ScopedEnv display("DISPLAY", nullptr);
    test::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    test::ScopedEnv browser("BROWSER", "/bin/true");
    WNDCLASSEXW wc;
    wc.lpfnWndProc = LookProc;
    wc.lpszClassName = L"ZoNotInstalledLook";
    RegisterClassExW(&wc);
    // The driver is never shown; it exists to receive the posted message.
    HWND driver = CreateWindowExW(0, L"ZoNotInstalledLook", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                  nullptr, nullptr);

    // IDOK clicks the button and IDCANCEL sends WM_CLOSE, so both ways out have to return the id
    // that was asked for.
    for (int press : {IDOK, IDCANCEL}) {
        NotInstalledLook look;
        look.press = press;
        g_look = &look;
        PostMessageW(driver, WM_APP, 0, 0);  // runs inside the dialog's modal loop
        EXPECT_EQ(ShowNotInstalledDialog("TSP", nullptr), press);
        EXPECT_EQ(look.title, L"Reelsmith");
        EXPECT_EQ(look.name, L"Tonesphere");
        EXPECT_TRUE(look.visible);
        EXPECT_EQ(look.nameFont.lfWeight, FW_BOLD);
        // The name is a tenth larger than the dialog's text, rounded to a whole height: -11 gives
        // -12.1 and so -12.
        EXPECT_EQ(look.nameFont.lfHeight, std::lround(look.dialogFont.lfHeight * 1.1));
    }
    // g_look pointed at the loop's local look, which no longer exists.
    g_look = nullptr;
    DestroyWindow(driver);
}

namespace {

// Follows the not-installed dialog's "Learn more" link from inside its modal loop, with a click
// (WM_APP) or with Tab and Enter (WM_APP + 1), then closes the dialog.
int g_focusAfterTab = 0;  // the control id

LRESULT FollowLinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_APP && msg != WM_APP + 1) return DefWindowProcW(hwnd, msg, wParam, lParam);
    HWND dialog = FindNotInstalledDialog();
    if (!dialog) return 0;
    auto* link = qobject_cast<QLabel*>(qtview::WidgetOf(GetDlgItem(dialog, 11161)));
    if (!link) return 0;
    if (msg == WM_APP) {
        // On the link's text, which need not fill its control.
        const int x = link->contentsRect().left() +
                      link->fontMetrics().horizontalAdvance(QStringLiteral("Learn")) / 2;
        // Half the width of "Learn" from the left edge lies within the link's text however wide
        // the label is.
        test::Click(link, QPoint(x, link->height() / 2));
    } else {
        // The focus starts on "Download Now", the default button.
        HWND start = GetFocus();
        test::PressKey(link, Qt::Key_Tab);
        // The key press takes effect through the message queue, so the focus is awaited before its
        // id is read and Enter is pressed.
        test::PumpUntil([&] { return GetFocus() != start; });
        g_focusAfterTab = GetDlgCtrlID(GetFocus());
        test::PressKey(link, Qt::Key_Return);
        // The key is handled once the dialog's loop takes it, before the close posted next.
    }
    // Both ways end with the close, so the dialog answers IDCANCEL; an IDOK would mean that Enter
    // had pressed the default button instead of following the link.
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    return 0;
}

}  // namespace

TEST(NotInstalledDialog, LearnMoreOpensTheProductsPageByClickAndByEnter) {
    NotInstalledProgram program;
    // Without a desktop session the desktop's opener hands an address to $BROWSER: here a script
    // that records what it is given.
    test::TempDir dir;
    const std::filesystem::path record = dir.path() / "opened";
    // The script appends one line per call, so the second visit is added after the first and both
    // can be checked.
    const std::filesystem::path browser = dir.Write(
        "browser", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.string() + "'\n");
    // The script can be started only with the execute bit set.
    std::filesystem::permissions(browser, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    test::ScopedEnv display("DISPLAY", nullptr);
    test::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", nullptr);
    test::ScopedEnv session("DESKTOP_SESSION", nullptr);
    test::ScopedEnv kde("KDE_FULL_SESSION", nullptr);
    test::ScopedEnv opener("BROWSER", browser.c_str());
    WNDCLASSEXW wc;
    wc.lpfnWndProc = FollowLinkProc;
    wc.lpszClassName = L"ZoNotInstalledLink";
    RegisterClassExW(&wc);
    HWND driver = CreateWindowExW(0, L"ZoNotInstalledLink", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                  nullptr, nullptr);

    const std::string page = "https://www.quorrin.example/go/learn-more.php?p=TSP\n";
    // The address is handed on outside this thread's control, so the file is polled until it holds
    // count lines' worth of bytes. The comparison is by at least that size, so surplus output also
    // ends the wait and then shows up as a mismatch.
    auto opened = [&](std::size_t count) {
        test::WaitUntil(
            [&] {
                return std::filesystem::exists(record) &&
                       test::ReadFileBytes(record).size() >= page.size() * count;
            },
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
        return std::filesystem::exists(record) ? test::ReadFileBytes(record) : std::string();
    };
    // Posted first, because the next call blocks until the driver has closed the dialog.
    PostMessageW(driver, WM_APP, 0, 0);
    EXPECT_EQ(ShowNotInstalledDialog("TSP", nullptr), IDCANCEL);
    EXPECT_EQ(opened(1), page);

    // Enter follows the focused link; the default button stays unpressed.
    PostMessageW(driver, WM_APP + 1, 0, 0);
    EXPECT_EQ(ShowNotInstalledDialog("TSP", nullptr), IDCANCEL);
    EXPECT_EQ(g_focusAfterTab, 11161);
    EXPECT_EQ(opened(2), page + page);

    DestroyWindow(driver);
}
