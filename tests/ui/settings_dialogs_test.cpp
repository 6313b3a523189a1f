// The settings dialogs' parts on their own: the image control of the Existing Files dialog, the
// destination logic over values out of range, and the pattern dialog following its playlist and
// conversion runs.

#include "platform/display/win_window_display.h"
#include "tests/platform/display/test_dialog.h"
#include "tests/playlist/manager_environment.h"
#include "tests/playlist/signalling_queue.h"
#include "tests/support/real_input.h"
#include "tests/support/test_gif.h"
#include "tests/ui/dialog_steps.h"

#include "app/i_zo_ui_mgr.h"
#include "app/zo_obj_delay_create.h"
#include "platform/current_app_module.h"
#include "platform/resource_module.h"
#include "platform/ui_script.h"
#include "playlist/encoding_out_files.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "playlist/i_zo_encoding_out_files.h"
#include "playlist/zo_playlist_item_meta.h"
#include "resources/program_resources.h"
#include "ui/dialogs/c_out_files_pattern_dlg.h"
#include "ui/encoding/c_animated_static.h"
#include "ui/encoding/settings_dialogs.h"
#include "ui/track_list/destination_logic.h"

#include "platform/display/qt_view.h"
#include "platform/display/win_list_view.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Gives each test the program's resource table, an application module and a 600 by 400 owner
// window that is never made visible. The table and module are set before the window is created,
// and teardown goes the other way, window first.
class SettingsDialogsTest : public ::testing::Test {
protected:
    SettingsDialogsTest() {
        SetProgramResources(GetProgramResourceTable());
        SetAppModule(&module_);
        owner_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 600, 400, nullptr, nullptr, nullptr,
                                 nullptr);
    }
    ~SettingsDialogsTest() override {
        DestroyWindow(owner_);
        // Members are destroyed after this body, so the global module pointer is cleared while
        // module_ still exists and never dangles.
        SetAppModule(nullptr);
    }

    // A static of the owner for the image control.
    HWND MakeStatic(int width, int height) {
        // The static is a child of owner_, so it goes when the fixture destroys that window; tests
        // don't destroy it themselves.
        return CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                               owner_, nullptr, nullptr, nullptr);
    }

    CAppModule module_;
    HWND owner_;
};

}  // namespace

TEST(AnimatedFrameRect, EachLayoutPlacesTheFrameAndAnEmptyAreaDividesByNothing) {
    struct Case {
        UINT flags;
        int width, height, frameWidth, frameHeight;
        RECT expected;
    };
    // Flags of 0 scale the frame by the smaller ratio: 16x16 in 40x20 gives min(2.5, 1.25), so
    // 20x20 with left at (40 - 20) / 2 = 10. kAnimatedFill takes the larger, 2.5, so 40x40 with
    // top at (20 - 40) / 2 = -10. At natural size a frame larger than the window gets negative
    // edges, (10 - 16) / 2 = -3. A zero side collapses to an empty rectangle at the centre, such
    // as 20 to 20.
    const Case cases[] = {
        {kAnimatedNaturalSize, 40, 20, 16, 16, {12, 2, 28, 18}},   // centred
        {kAnimatedNaturalSize, 10, 10, 16, 16, {-3, -3, 13, 13}},  // cut by the window
        {kAnimatedShrinkToFit, 10, 10, 16, 16, {0, 0, 10, 10}},    // fitted instead
        {kAnimatedShrinkToFit | kAnimatedAlignLeft | kAnimatedAlignTop,
         40,
         20,
         16,
         16,
         {0, 0, 16, 16}},
        {kAnimatedStretch, 40, 20, 16, 16, {0, 0, 40, 20}},
        {0, 40, 20, 16, 16, {10, 0, 30, 20}},  // fitted
        {kAnimatedAlignRight | kAnimatedAlignBottom, 40, 20, 16, 16, {20, 0, 40, 20}},
        {kAnimatedFill, 40, 20, 16, 16, {0, -10, 40, 30}},  // covers
        {0, 40, 0, 16, 16, {20, 0, 20, 0}},                 // no height
        {kAnimatedFill, 0, 0, 16, 16, {0, 0, 0, 0}},
        {0, 40, 20, 0, 16, {20, 0, 20, 20}},  // no frame width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "flags " << c.flags << ", " << c.width << "x" << c.height);
        const RECT r = AnimatedFrameRect(c.flags, c.width, c.height, c.frameWidth, c.frameHeight);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

// The first half feeds GIF bytes through window messages, the second hands a bitmap to SetImage
// directly. Both use the same control, so each new image must replace the frames and delays of the
// one before.
TEST_F(SettingsDialogsTest, AnAnimationPlaysAtItsDelaysAndAStripAtItsPeriod) {
    // Declared 0, 2 and 5 hundredths: faster than 50 ms plays at 100 ms.
    const std::vector<unsigned char> gif = test::MakeGif(
        8, 8, {{0xFF0000, 0}, {0x00FF00, 2}, {0x0000FF, 5}});
    // Declared after gif, so the control is destroyed first and the bytes that source.data points
    // at outlive it.
    CAnimatedStatic control;
    ASSERT_TRUE(control.SubclassWindow(MakeStatic(20, 20)));
    AnimatedImageSource source;
    source.data = gif.data();
    source.size = gif.size();
    source.flags = kAnimatedNaturalSize | kAnimatedNoCopy;
    EXPECT_EQ(
        SendMessageW(control.GetHwnd(), WM_ANIMATED_SET, 0, reinterpret_cast<LPARAM>(&source)), 1);
    EXPECT_EQ(control.GetFrameCount(), 3);
    // In milliseconds the declared delays are 0, 20 and 50. The first two are under the limit and
    // become 100, while 50 lies exactly on it and is kept.
    EXPECT_EQ(control.GetDelays(), (std::vector<int>{100, 100, 50}));
    // The timer message is sent by hand, so the test doesn't wait for real delays. The control
    // starts on frame 0, and the third tick wraps back to it.
    for (int expected : {1, 2, 0}) {
        SendMessageW(control.GetHwnd(), WM_TIMER, CAnimatedStatic::kTimerId, 0);
        EXPECT_EQ(control.GetCurrentFrame(), expected);
    }
    // Copied, an animation is a still image.
    source.flags = kAnimatedNaturalSize;
    SendMessageW(control.GetHwnd(), WM_ANIMATED_SET, 0, reinterpret_cast<LPARAM>(&source));
    EXPECT_EQ(control.GetFrameCount(), 1);

    // A strip of four frames stepped every 200 ms, left to right and round again.
    auto strip = std::make_shared<Gdiplus::Bitmap>(16, 4, Gdiplus::PixelFormat32bppARGB);
    // Four frames side by side in a 16x4 bitmap are 4x4 pixels each. A bitmap carries no frame
    // count that would tell this, so it is passed in along with the flag that says so.
    EXPECT_EQ(control.SetImage(strip, 4, 200, kAnimatedGivenFrameCount | kAnimatedStretch), 1);
    // A strip has one period for all its frames, so the list holds a single entry although there
    // are four frames.
    EXPECT_EQ(control.GetDelays(), std::vector<int>{200});
    for (int expected : {1, 2, 3, 0}) {
        control.NextFrame();
        EXPECT_EQ(control.GetCurrentFrame(), expected);
    }
    EXPECT_EQ(control.SetImage(nullptr, 1, 1, 0), 0);  // an empty image changes nothing
    // Still 1 after the refused call above: the strip was neither replaced nor dropped. Only the
    // clear message below empties the control.
    EXPECT_EQ(SendMessageW(control.GetHwnd(), WM_ANIMATED_HAS_IMAGE, 0, 0), 1);
    EXPECT_EQ(SendMessageW(control.GetHwnd(), WM_ANIMATED_CLEAR, 0, 0), 1);
    EXPECT_EQ(SendMessageW(control.GetHwnd(), WM_ANIMATED_HAS_IMAGE, 0, 0), 0);
}

TEST_F(SettingsDialogsTest, TheExistingFilesIconIsAStillSixteenPixelImageDrawnInItsControl) {
    BitmapPtr icon = LoadBitmapFromResource(nullptr, MAKEINTRESOURCEW(305), L"PNG", true);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->GetWidth(), 16u);
    EXPECT_EQ(icon->GetHeight(), 16u);
    // A resource is found by its type as well as its id, so the same id under another type yields
    // no bitmap.
    EXPECT_FALSE(LoadBitmapFromResource(nullptr, MAKEINTRESOURCEW(305), L"GIF", true));

    CAnimatedStatic control;
    HWND window = MakeStatic(24, 22);
    ASSERT_TRUE(control.SubclassWindow(window));
    ASSERT_TRUE(SetImageFromPngResource(control, 305));
    EXPECT_EQ(control.GetFrameCount(), 1);  // no timer runs
    // Drawn centred on the button face: the middle shows the icon, the corner the face.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP canvas = CreateCompatibleBitmap(dc, 24, 22);
    HGDIOBJ old = SelectObject(dc, canvas);
    // Has the control paint into the memory bitmap, so the pixels can be read without the window
    // ever being on screen.
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
    // At its own size a centred 16x16 icon starts at x = (24 - 16) / 2 = 4 and y = (22 - 16) / 2 =
    // 3. Pixel (0, 0) is therefore outside it, and (12, 11) is in its middle.
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(CAnimatedStatic::kColorButtonFace));
    EXPECT_NE(GetPixel(dc, 12, 11), GetSysColor(CAnimatedStatic::kColorButtonFace));
    // The bitmap must be taken out of the device context before it is deleted, because GDI doesn't
    // delete a bitmap that is still selected.
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
}

namespace {

// A destination whose stored values lie outside their ranges.
class OutOfRangeDestination : public IZoEncodingDestination {
public:
    DestinationFolderType GetFolderType() override { return static_cast<DestinationFolderType>(5); }
    // Ignored, so the getter goes on returning the out-of-range value whatever the dialog stores.
    void SetFolderType(unsigned) override {}
    boost::signals2::connection ConnectFolderTypeChanged(
        const FolderTypeChangedSignal::slot_type&) override {
        // An empty connection: this destination never signals a change, so what the dialogs show
        // has to come from the getters.
        return {};
    }
    std::wstring GetFolder() override { return L"/out/"; }
    void SetFolder(const std::wstring& chosen) override { folder = chosen; }
    boost::signals2::connection ConnectFolderChanged(
        const FolderChangedSignal::slot_type&) override {
        return {};
    }
    DestinationIfExist GetIfExist() override { return static_cast<DestinationIfExist>(7); }
    // Appends instead of overwriting, so a test sees how many times a rule was stored as well as
    // which one.
    void SetIfExist(unsigned action) override { stored.push_back(action); }
    boost::signals2::connection ConnectIfExistChanged(
        const IfExistChangedSignal::slot_type&) override {
        return {};
    }
    std::vector<unsigned> stored;
    // Stays empty until SetFolder is called. GetFolder doesn't return it, so tests read this field
    // to see what was chosen.
    std::wstring folder;
};

}  // namespace

namespace {

// The destination component the dialogs' logic reads, in the test's own registry.
template <class Destination>
std::shared_ptr<Destination> RegisterDestination(ZoProgramMgr& registry) {
    // The registry gets the object as its interface, while the caller keeps the concrete type and
    // can read what was recorded.
    auto destination = std::make_shared<Destination>();
    registry.RegisterInstance("ZoEncodingDestination",
                              AsRegistered<IZoEncodingDestination>(destination), "");
    return destination;
}

}  // namespace

TEST_F(SettingsDialogsTest, ValuesOutOfRangeShowAsTheDefaultsAndTheFirstRuleListedStoresAsk) {
    ZoProgramMgr registry;
    auto destination = RegisterDestination<OutOfRangeDestination>(registry);
    ZoUiMgrEmpty skin;
    test::DialogSteps steps;

    // Registered before the dialog is run, because the run call returns only once the dialog has
    // closed, and it is this step that closes it.
    steps.When(L"Existing Files", [&](HWND dialog) {
        HWND combo = GetDlgItem(dialog, DestinationLogic::kIfExistCombo);
        const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        ASSERT_NE(selected, CB_ERR);
        // The rule is read from the item's data, not from its row, so the check doesn't depend on
        // the order of the list. The stored 7 matches no rule and shows as Skip.
        EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0),
                  DestinationSkip);
        wchar_t description[128] = {};
        GetDlgItemTextW(dialog, DestinationLogic::kIfExistDescription, description, 128);
        EXPECT_STREQ(description, L"Skip file without encoding interruption");
        // CB_SETCURSEL doesn't notify the parent, so the CBN_SELCHANGE that a user's choice would
        // cause is sent separately. Without it nothing would be stored.
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(DestinationLogic::kIfExistCombo, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
        // Posted, not sent, so this step finishes before the dialog handles the close.
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    auto logic = DestinationLogic::Create(&registry);
    EXPECT_EQ(RunIfExistDialog(logic.get(), owner_, &skin), 1);
    // Exactly one entry: showing the default for the invalid value did not write that default
    // back.
    EXPECT_EQ(destination->stored, std::vector<unsigned>{DestinationAsk});

    steps.When(L"Destination", [&](HWND dialog) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, DestinationLogic::kSpecificFolderRadio), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, DestinationLogic::kSourceFolderRadio), BST_UNCHECKED);
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    logic = DestinationLogic::Create(&registry);
    EXPECT_EQ(RunDestinationDialog(logic.get(), owner_, &skin), 1);
}

namespace {

// Differs from its base only in the rule it reports, a valid one whose description is the longest
// text the label has to hold.
class AddNumberDestination final : public OutOfRangeDestination {
public:
    DestinationIfExist GetIfExist() override { return DestinationAddNumber; }
};

}  // namespace

TEST_F(SettingsDialogsTest, TheLongestRuleDescriptionShowsWholeInsideTheDialog) {
    ZoProgramMgr registry;
    auto destination = RegisterDestination<AddNumberDestination>(registry);
    ZoUiMgrEmpty skin;
    test::DialogSteps steps;
    steps.When(L"Existing Files", [&](HWND dialog) {
        // The check needs the Qt label behind the window handle, since the height that wrapped
        // text needs at a given width comes from heightForWidth.
        auto* label = qobject_cast<QLabel*>(
            qtview::WidgetOf(GetDlgItem(dialog, DestinationLogic::kIfExistDescription)));
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->text().startsWith(QStringLiteral("Add number to end")));
        // Every line of the wrapped text lies inside the label, and the label inside the dialog.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        RECT client{};
        GetClientRect(dialog, &client);
        // QRect::bottom() is the last row inside the rectangle, while client.bottom is one past
        // the last. In a client area 200 high, the label may reach row 199.
        EXPECT_LE(label->geometry().bottom(), client.bottom - 1);
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    auto logic = DestinationLogic::Create(&registry);
    EXPECT_EQ(RunIfExistDialog(logic.get(), owner_, &skin), 1);
}

TEST_F(SettingsDialogsTest, TabReachesTheDestinationButtonsAndEnterBrowses) {
    ZoProgramMgr registry;
    auto destination = RegisterDestination<OutOfRangeDestination>(registry);
    ZoUiMgrEmpty skin;
    test::DialogSteps steps;
    steps.When(L"Destination", [&](HWND dialog) {
        HWND edit = GetDlgItem(dialog, DestinationLogic::kFolderEdit);
        SetFocus(edit);
        test::PressKey(qtview::WidgetOf(edit), Qt::Key_Tab);
        // The key press is handled through the message loop, so the test pumps until the focus has
        // left the edit.
        PumpUntil([&] { return GetFocus() != edit; });
        wchar_t kind[32] = {};
        GetClassNameW(GetFocus(), kind, 32);
        EXPECT_STREQ(kind, TOOLBARCLASSNAME);
        // The answer must be waiting before Enter is pressed, because the folder chooser takes it
        // as soon as it opens.
        uiscript::PushAnswer("folder", L"/chosen");
        test::PressKey(qtview::WidgetOf(edit), Qt::Key_Return);
        PumpUntil([&] { return !destination->folder.empty(); });
        EXPECT_EQ(destination->folder, L"/chosen");
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    auto logic = DestinationLogic::Create(&registry);
    EXPECT_EQ(RunDestinationDialog(logic.get(), owner_, &skin), 1);
    // Pushed answers are shared by the whole process; clearing them keeps an unused one from
    // reaching a later test.
    uiscript::Reset();
}

TEST_F(SettingsDialogsTest, ThePatternPreviewFollowsThePlaylistAndARunLocksTheEdit) {
    test::ManagerEnvironment env;
    auto queue = std::make_shared<test::SignallingQueue>();
    // Takes the place of the encoding queue, so the test can raise the start and finish signals
    // itself without converting anything.
    env.registry.RegisterInstance("ZoEncodingMgr", AsRegistered<IZoEncodingMgr>(queue), "");
    env.registry.RegisterFactory("ZoPlaylistItemMeta",
                                 ZoObjDelayCreate<IZoPlaylistItemMeta, ZoPlaylistItemMeta>(), "");
    env.registry.RegisterFactory("ZoEncodingOutFiles",
                                 ZoObjDelayCreate<IZoEncodingOutFiles, EncodingOutFiles>(), "");
    auto playlists = ComponentAccessor<IZoPlaylistMgr>(&env.registry).Get();
    auto add = [&](const std::wstring& path) {
        auto item = std::make_shared<PlaylistItem>();
        item->meta.Set(MetaType::ItemPath, path);
        // For /clips/one.mp4 the last slash is at 6, so the name starts at 7; the dot at 10 leaves
        // 10 - 7 = 3 characters, "one".
        const std::size_t name = path.rfind(L'/') + 1;
        item->meta.Set(MetaType::Filename, path.substr(name, path.rfind(L'.') - name));
        return playlists->AddItem(item, playlists->GetActivePlaylistId());
    };
    const PlaylistItemId first = add(L"/clips/one.mp4");
    add(L"/clips/two.mp4");
    // Reads the preview list afresh on each call, so every check sees what the dialog shows at
    // that moment. Texts longer than 63 characters would be cut.
    auto rows = [](HWND dialog) {
        std::vector<std::wstring> texts;
        HWND list = GetDlgItem(dialog, COutFilesPatternDlg::kPreviewList);
        for (int row = 0, count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
             row < count; ++row) {
            wchar_t text[64] = {};
            LVITEMW item;
            item.iSubItem = 0;
            item.pszText = text;
            item.cchTextMax = 64;
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&item));
            texts.emplace_back(text);
        }
        return texts;
    };

    test::DialogSteps steps;
    auto names = ComponentAccessor<IZoEncodingOutFiles>(&env.registry).Get();
    steps.When(L"Filename Template", [&](HWND dialog) {
        // The rows follow the pattern: an empty one names nothing.
        EXPECT_EQ(rows(dialog), (std::vector<std::wstring>{L"one", L"two"}));
        // Set on the component, not typed into the edit, so the rows can change only if the dialog
        // follows the pattern's own changes.
        names->SetPattern(L"");
        EXPECT_EQ(rows(dialog),
                  (std::vector<std::wstring>{L"<<empty string>>", L"<<empty string>>"}));
        // A pattern that yields names again is needed first; with the empty one, added and removed
        // tracks could not be told apart.
        names->SetPattern(L"<Filename>");
        add(L"/clips/three.mp4");
        playlists->RemoveItem(first);
        EXPECT_EQ(rows(dialog), (std::vector<std::wstring>{L"two", L"three"}));
        HWND edit = GetDlgItem(dialog, COutFilesPatternDlg::kPatternEdit);
        HWND insert = GetDlgItem(dialog, COutFilesPatternDlg::kInsertButton);
        // Calling the signal runs its slots before it returns, so the edit and the button can be
        // checked at once without pumping.
        queue->started();
        EXPECT_FALSE(IsWindowEnabled(edit));
        EXPECT_FALSE(IsWindowEnabled(insert));
        // A cancelled run has to unlock the controls too, not only one that ran to its end.
        queue->finished(/*canceled=*/true);
        EXPECT_TRUE(IsWindowEnabled(edit));
        EXPECT_TRUE(IsWindowEnabled(insert));
        playlists->ClearActivePlaylist();
        EXPECT_TRUE(rows(dialog).empty());
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(RunOutFilesPatternDialog(&env.registry, owner_), 1);
}
