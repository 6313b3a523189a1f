#include "ui/track_list/zo_playlist_view.h"

#include "app/text_convert.h"
#include "app/zo_obj_delay_create.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_image_list.h"
#include "platform/display/win_list_view.h"
#include "platform/resource_module.h"
#include "playlist/zo_playlist_item_meta.h"
#include "resources/program_resources.h"
#include "tests/platform/display/list_view_rows.h"
#include "tests/platform/display/test_dialog.h"
#include "tests/playlist/manager_environment.h"
#include "tests/support/message_counter.h"
#include "tests/ui/ui_fakes.h"
#include "ui/track_list/playing_item_marker.h"
#include "ui/track_list/zo_playlist_fill.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using test::RowImage;
using test::SetRowState;

// A custom column showing the item's name with a prefix.
class PrefixColumn final : public IZoPlaylistView::ColumnInfoCallback {
public:
    void GetTitle(std::wstring& title) override { title = L"Tag"; }
    int GetFormat() override { return LVCFMT_RIGHT; }
    void GetText(std::wstring& text, const std::shared_ptr<PlaylistItem>& item) override {
        std::wstring name;
        item->GetFirstMeta(MetaType::Filename, name);
        text = L"#" + name;
    }
};

std::wstring CellText(HWND list, int row, int column) {
    wchar_t buffer[128] = {};
    LVITEMW item;
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 128;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

LPARAM RowData(HWND list, int row) {
    LVITEMW item;
    item.mask = LVIF_PARAM;
    item.iItem = row;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.lParam;
}

std::wstring ColumnTitle(HWND list, int column) {
    wchar_t buffer[64] = {};
    LVCOLUMNW info;
    info.mask = LVCF_TEXT;
    info.pszText = buffer;
    info.cchTextMax = 64;
    if (!SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                      reinterpret_cast<LPARAM>(&info)))
        return L"-";
    return buffer;
}

std::vector<std::wstring> ColumnTitles(HWND list) {
    std::vector<std::wstring> titles;
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    auto count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) titles.push_back(ColumnTitle(list, i));
    return titles;
}

int RowGroup(HWND list, int row) {
    LVITEMW item;
    item.mask = LVIF_GROUPID;
    item.iItem = row;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iGroupId;
}

// The control's groups as "header: rows", in the widget's order.
std::vector<std::wstring> Groups(HWND list) {
    std::vector<std::wstring> lines;
    auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
    if (!tree) return lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree->topLevelItem(i);
        std::wstring line = group->text(0).toStdWString() + L":";
        for (int c = 0; c < group->childCount(); ++c)
            line += L" " + std::to_wstring(group->child(c)->data(0, Qt::UserRole).toInt());
        lines.push_back(line);
    }
    return lines;
}

// Handles every queued message, so the view's posted selection update arrives.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

class PlaylistViewTest : public ::testing::Test {
protected:
    PlaylistViewTest() {
        env.registry.RegisterInstance("ZoPlayback", AsRegistered<IZoPlayback>(playback), "");
        env.registry.RegisterFactory(
            "ZoPlaylistItemMeta", ZoObjDelayCreate<IZoPlaylistItemMeta, ZoPlaylistItemMeta>(), "");
        mgr = ComponentAccessor<IZoPlaylistMgr>(&env.registry).Get();
        dialog.react = [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
            LRESULT result = 0;
            if (msg == WM_NOTIFY && handler)
                handler(hwnd, msg, wParam, lParam, result, ZoPlaylistView::kNotifyMapId);
            return false;
        };
        window = dialog.CreateModeless();
        list = GetDlgItem(window, 100);
    }
    ~PlaylistViewTest() override {
        view.reset();
        DestroyWindow(window);
    }

    PlaylistItemId Add(const std::wstring& name, const std::wstring& album = L"") {
        auto item = std::make_shared<PlaylistItem>();
        item->meta.Set(MetaType::Filename, name);
        item->meta.Set(MetaType::LengthHhmmss, L"00:10");
        if (!album.empty()) item->meta.Set(MetaType::Album, album);
        return mgr->AddItem(item, mgr->GetActivePlaylistId());
    }

    void MakeView() {
        view = std::make_unique<ZoPlaylistView>(&env.registry);
        view->SetColumns({{45, false, 0, std::make_shared<PrefixColumn>()},
                          {200, true, static_cast<int>(MetaType::Filename), nullptr},
                          {60, true, static_cast<int>(MetaType::LengthHhmmss), nullptr}});
        view->ConnectSelectionChanged([this] { ++selectionSignals; }, boost::signals2::at_back);
        view->ConnectFocusChanged([this] { ++focusSignals; }, boost::signals2::at_back);
        handler = view->Attach(list);
    }

    std::vector<unsigned long> SelectedIds() {
        std::vector<unsigned long> ids;
        view->GetSelectedItemIds(ids);
        return ids;
    }

    test::ManagerEnvironment env;
    std::shared_ptr<test::FakePlayback> playback = std::make_shared<test::FakePlayback>();
    std::shared_ptr<IZoPlaylistMgr> mgr;
    TestDialog dialog{{Item(WC_LISTVIEW, L"", 100, LVS_REPORT | WS_TABSTOP, 5, 5, 180, 80)}};
    HWND window = nullptr;
    HWND list = nullptr;
    std::unique_ptr<ZoPlaylistView> view;
    IZoPlaylistView::MessageHandler handler;
    int selectionSignals = 0;
    int focusSignals = 0;
};

TEST_F(PlaylistViewTest, AttachShowsOneRowPerItemWithItsColumnsAndFollowsAdditions) {
    PlaylistItemId a = Add(L"alpha");
    PlaylistItemId b = Add(L"beta");
    MakeView();
    ASSERT_TRUE(handler);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(RowData(list, 0), static_cast<LPARAM>(a));
    EXPECT_EQ(RowData(list, 1), static_cast<LPARAM>(b));
    EXPECT_EQ(CellText(list, 0, 0), L"#alpha");
    EXPECT_EQ(CellText(list, 0, 1), L"alpha");
    EXPECT_EQ(CellText(list, 1, 2), L"00:10");
    RECT client{};
    GetClientRect(list, &client);
    // The widest takes what the others leave.
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0),
              client.right - SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0) -
                  SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0));

    PlaylistItemId c = Add(L"gamma");
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(RowData(list, 2), static_cast<LPARAM>(c));
    mgr->GetItemById(a)->meta.Set(MetaType::Filename, L"renamed");
    mgr->NotifyItemChanged(a);
    EXPECT_EQ(CellText(list, 0, 1), L"renamed");

    // Detached, the control keeps its rows and no longer follows; attaching again rebuilds them.
    view->Detach();
    Add(L"delta");
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    handler = view->Attach(list);
    ASSERT_TRUE(handler);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(CellText(list, 3, 1), L"delta");
}

TEST_F(PlaylistViewTest, SelectionIsReadOnceABurstAndFollowsARemovedRow) {
    PlaylistItemId a = Add(L"a");
    Add(L"b");
    PlaylistItemId c = Add(L"c");
    PlaylistItemId d = Add(L"d");
    MakeView();
    SetRowState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
    SetRowState(list, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Pump();
    EXPECT_EQ(selectionSignals, 1);
    EXPECT_EQ(SelectedIds(), (std::vector<unsigned long>{c, d}));
    EXPECT_EQ(view->GetFocusedItemId(), d);

    // Removing the first row: the stored rows move up with their items.
    mgr->RemoveItem(a);
    EXPECT_EQ(SelectedIds(), (std::vector<unsigned long>{c, d}));
    EXPECT_EQ(view->GetFocusedItemId(), d);

    // Removing the focused row: no focus is left, so nothing plays the wrong item.
    mgr->RemoveItem(d);
    EXPECT_EQ(view->GetFocusedItemId(), 0u);
    EXPECT_EQ(SelectedIds(), (std::vector<unsigned long>{c}));
}

// The selection and the focus that a burst of removals moves are announced once, at its end, to
// listeners that read them at once: the rows above the focused one go, the focus stays on its item.
TEST_F(PlaylistViewTest, ABurstOfRemovalsAnnouncesTheSelectionAndTheFocusOnceAtItsEnd) {
    std::vector<PlaylistItemId> ids;
    for (const wchar_t* name : {L"a", L"b", L"c", L"d", L"e", L"f"}) ids.push_back(Add(name));
    MakeView();
    for (int row = 0; row < 3; ++row) SetRowState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    SetRowState(list, 5, LVIS_FOCUSED, LVIS_FOCUSED);
    Pump();
    ASSERT_EQ(view->GetSelectedCount(), 3);
    ASSERT_EQ(view->GetFocusedItemId(), ids[5]);
    selectionSignals = focusSignals = 0;
    int heardDuring = 0;
    boost::signals2::scoped_connection during = mgr->ConnectItemRemoved(
        [&](PlaylistItemId) { heardDuring += selectionSignals + focusSignals; },
        boost::signals2::at_back);
    std::vector<unsigned long> focusedHeard;
    boost::signals2::scoped_connection reader = view->ConnectFocusChanged(
        [&] { focusedHeard.push_back(view->GetFocusedItemId()); }, boost::signals2::at_back);

    mgr->RemoveItems({ids[0], ids[1], ids[2]});
    EXPECT_EQ(heardDuring, 0);
    EXPECT_EQ(selectionSignals, 1);
    EXPECT_EQ(focusSignals, 1);
    EXPECT_EQ(focusedHeard, (std::vector<unsigned long>{ids[5]}));
    EXPECT_EQ(view->GetSelectedCount(), 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    Pump();
    EXPECT_EQ(selectionSignals, 1);
    EXPECT_EQ(focusSignals, 1);
}

// A listener that throws in the middle of a burst still lets it end: the list redraws again, the
// selection the removals moved is announced, and later changes are announced as they come.
TEST_F(PlaylistViewTest, ABurstThatAListenerBreaksOffStillEnds) {
    std::vector<PlaylistItemId> ids;
    for (const wchar_t* name : {L"a", L"b", L"c", L"d"}) ids.push_back(Add(name));
    MakeView();
    for (int row = 0; row < 3; ++row) SetRowState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    Pump();
    selectionSignals = 0;
    {
        // After the view's own listener: the last place goes from the list, then the burst breaks.
        boost::signals2::scoped_connection failing = mgr->ConnectItemRemoved(
            [](PlaylistItemId) { throw std::runtime_error("listener failed"); },
            boost::signals2::at_back);
        EXPECT_THROW(mgr->RemoveItems({ids[0], ids[1]}), std::runtime_error);
    }
    EXPECT_TRUE(qtview::WidgetOf(list)->updatesEnabled());
    EXPECT_EQ(selectionSignals, 1);
    EXPECT_EQ(SelectedIds(), (std::vector<unsigned long>{ids[0], ids[2]}));
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(CellText(list, 1, 1), L"c");

    SetRowState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
    Pump();
    EXPECT_EQ(selectionSignals, 2);
    mgr->RemoveItem(ids[0]);
    EXPECT_EQ(selectionSignals, 3);
    EXPECT_EQ(SelectedIds(), (std::vector<unsigned long>{ids[2], ids[3]}));
    EXPECT_TRUE(qtview::WidgetOf(list)->updatesEnabled());
}

TEST_F(PlaylistViewTest,
       AnotherPlaylistAndBackRestoresTheSelectionAndClearingSignalsOnlyWhatWasSet) {
    Add(L"a");
    PlaylistItemId b = Add(L"b");
    MakeView();
    SetRowState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Pump();
    PlaylistId other = mgr->CreatePlaylist(L"other");
    ASSERT_TRUE(mgr->SelectPlaylist(other));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(view->GetSelectedCount(), 0);
    ASSERT_TRUE(mgr->SelectPlaylist(1));
    Pump();
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED | LVIS_FOCUSED),
              LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(SelectedIds(), (std::vector<unsigned long>{b}));

    selectionSignals = focusSignals = 0;
    mgr->ClearActivePlaylist();
    EXPECT_EQ(selectionSignals, 1);
    EXPECT_EQ(focusSignals, 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
    Add(L"c");
    selectionSignals = focusSignals = 0;
    mgr->ClearActivePlaylist();
    EXPECT_EQ(selectionSignals, 0);
    EXPECT_EQ(focusSignals, 0);
}

TEST_F(PlaylistViewTest, DoubleClickPlaysTheFocusedItemAndDoesNothingWithoutARow) {
    Add(L"a");
    PlaylistItemId b = Add(L"b");
    MakeView();
    NMHDR click;
    click.hwndFrom = list;
    click.code = NM_DBLCLK;
    LRESULT result = 0;
    handler(window, WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&click), result,
            ZoPlaylistView::kNotifyMapId);
    EXPECT_TRUE(playback->calls.empty());

    SetRowState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Pump();
    handler(window, WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&click), result,
            ZoPlaylistView::kNotifyMapId);
    PlaylistItemId playing = 0;
    mgr->GetPlayingItem(&playing);
    EXPECT_EQ(playing, b);
    EXPECT_EQ(playback->calls, (std::vector<std::string>{"Restart"}));
}

TEST_F(PlaylistViewTest, PlayingMarkerShowsTheStoppedImageOnTheNextItemAndClearsItWhenGone) {
    PlaylistItemId a = Add(L"a");
    PlaylistItemId b = Add(L"b");
    MakeView();
    ASSERT_TRUE(mgr->SetPlayingItem(1, a));
    SetProgramResources(GetProgramResourceTable());
    {
        PlayingItemMarker marker(list, &env.registry);
        // Playing, paused, stopped and one unused image.
        auto images = reinterpret_cast<HIMAGELIST>(
            SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
        ASSERT_TRUE(images);
        EXPECT_EQ(ImageList_GetImageCount(images), 4);
        EXPECT_EQ(RowImage(list, 0), 2);
        EXPECT_EQ(RowImage(list, 1), -1);
        // Double-click on another row while stopped moves the stopped image there.
        ASSERT_TRUE(mgr->SetPlayingItem(1, b));
        EXPECT_EQ(RowImage(list, 0), -1);
        EXPECT_EQ(RowImage(list, 1), 2);
        // A running player marks the item it holds (none here), not the next one.
        playback->SetState(ZoPlayerState::Playing);
        EXPECT_EQ(RowImage(list, 1), -1);
        playback->SetState(ZoPlayerState::Stopped);
        EXPECT_EQ(RowImage(list, 1), 2);
    }
    EXPECT_EQ(RowImage(list, 1), -1);
    EXPECT_EQ(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0), 0);
}

TEST_F(PlaylistViewTest, GroupViewPlacesThePatternColumnAndGroupsRunsOfEqualKeys) {
    Add(L"a1", L"A");
    PlaylistItemId b = Add(L"b1", L"B");
    Add(L"a2", L"A");
    MakeView();
    EXPECT_EQ(ColumnTitles(list), (std::vector<std::wstring>{L"Tag", L"Filename", L"Length"}));

    // Default options: an empty group pattern puts every row in one group with an empty header.
    view->SetGroupView(true);
    EXPECT_TRUE(SendMessageW(list, LVM_ISGROUPVIEWENABLED, 0, 0));
    EXPECT_EQ(ColumnTitles(list), (std::vector<std::wstring>{L"#", L"", L"Length"}));
    EXPECT_EQ(Groups(list), (std::vector<std::wstring>{L": 0 1 2"}));

    // Three items keyed A, B, A make three groups; removing B merges the two A groups.
    IZoPlaylistView::ViewOptions options;
    options.mask = IZoPlaylistView::OptionGroupPattern | IZoPlaylistView::OptionPatternColumn;
    options.groupPattern = L"<Album>";
    options.patternColumn = L"<Filename>";
    view->SetOptions(options);
    EXPECT_EQ(ColumnTitles(list), (std::vector<std::wstring>{L"#", L"Filename", L"Length"}));
    EXPECT_EQ(CellText(list, 2, 1), L"a2");
    EXPECT_EQ(Groups(list), (std::vector<std::wstring>{L"A: 0", L"B: 1", L"A: 2"}));
    mgr->RemoveItem(b);
    EXPECT_EQ(Groups(list), (std::vector<std::wstring>{L"A: 0 1"}));
    EXPECT_EQ(SendMessageW(list, LVM_GETGROUPCOUNT, 0, 0), 1);
    // A new row with the same key joins the last group, another key opens one.
    Add(L"a3", L"A");
    PlaylistItemId c = Add(L"c1", L"C");
    Add(L"d1", L"D");
    EXPECT_EQ(Groups(list), (std::vector<std::wstring>{L"A: 0 1 2", L"C: 3", L"D: 4"}));
    // Removing the only row of a group removes it; the rows of later groups move up.
    mgr->RemoveItem(c);
    EXPECT_EQ(Groups(list), (std::vector<std::wstring>{L"A: 0 1 2", L"D: 3"}));
    Add(L"d2", L"D");
    EXPECT_EQ(Groups(list), (std::vector<std::wstring>{L"A: 0 1 2", L"D: 3 4"}));

    // The pattern column first, last, or nowhere (the last column then stays empty).
    struct Case {
        int index;
        std::vector<std::wstring> titles;
        std::wstring lastCell;
    };
    for (const Case& c :
         {Case{0, {L"Filename", L"#", L"Length"}, L"00:10"},
          Case{2, {L"#", L"Length", L"Filename"}, L"a1"}, Case{5, {L"#", L"Length", L""}, L""}}) {
        options.mask = IZoPlaylistView::OptionPatternColumnIndex;
        options.patternColumnIndex = c.index;
        view->SetOptions(options);
        EXPECT_EQ(ColumnTitles(list), c.titles) << c.index;
        EXPECT_EQ(CellText(list, 0, 2), c.lastCell) << c.index;
        EXPECT_EQ(Groups(list).size(), 2u) << c.index;
    }

    // The fitted columns fill the control's width with the pattern column; the user cannot size
    // them.
    options.patternColumnIndex = 1;
    view->SetOptions(options);
    RECT client{};
    GetClientRect(list, &client);
    int sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0));
    EXPECT_EQ(sum, client.right - client.left);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    EXPECT_TRUE(GetWindowLongPtrW(header, GWL_STYLE) & HDS_NOSIZING);

    // Back to the plain view: the owner's columns, no groups, sizeable again.
    view->SetGroupView(false);
    EXPECT_FALSE(SendMessageW(list, LVM_ISGROUPVIEWENABLED, 0, 0));
    EXPECT_EQ(SendMessageW(list, LVM_GETGROUPCOUNT, 0, 0), 0);
    EXPECT_EQ(ColumnTitles(list), (std::vector<std::wstring>{L"Tag", L"Filename", L"Length"}));
    EXPECT_EQ(CellText(list, 0, 0), L"#a1");
    EXPECT_FALSE(GetWindowLongPtrW(header, GWL_STYLE) & HDS_NOSIZING);
}

TEST_F(PlaylistViewTest, RowsBelowARemovedOneShowTheirNewNumbersOnceTheRemovalsAreDone) {
    // The track's number in its playlist, which the playlist keeps up to date.
    class NumberColumn final : public IZoPlaylistView::ColumnInfoCallback {
    public:
        void GetTitle(std::wstring& title) override { title = L"#"; }
        int GetFormat() override { return LVCFMT_RIGHT; }
        void GetText(std::wstring& text, const std::shared_ptr<PlaylistItem>& item) override {
            text = Utf8ToWide(item->GetTech("pl_index_in_playlist", ""));
            ++calls;
        }
        int calls = 0;
    };
    auto number = std::make_shared<NumberColumn>();
    std::vector<PlaylistItemId> ids;
    for (const wchar_t* name : {L"a", L"b", L"c", L"d", L"e"}) ids.push_back(Add(name));
    view = std::make_unique<ZoPlaylistView>(&env.registry);
    view->SetColumns(
        {{40, false, 0, number}, {100, true, static_cast<int>(MetaType::Filename), nullptr}});
    handler = view->Attach(list);
    EXPECT_EQ(CellText(list, 4, 0), L"5");

    // Two removals in one burst: the rows below are shown again once, after both, before the
    // removal returns.
    number->calls = 0;
    mgr->RemoveItems({ids[1], ids[0]});
    EXPECT_EQ(number->calls, 3);
    std::vector<std::wstring> shown;
    for (int row = 0; row < 3; ++row)
        shown.push_back(CellText(list, row, 0) + CellText(list, row, 1));
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"1c", L"2d", L"3e"}));
}

TEST_F(PlaylistViewTest, NewColumnsTakeEffectAtTheNextBuildOfTheColumns) {
    Add(L"a");
    MakeView();
    view->SetColumns({{90, true, static_cast<int>(MetaType::LengthHhmmss), nullptr},
                      {120, true, static_cast<int>(MetaType::Filename), nullptr}});
    EXPECT_EQ(ColumnTitles(list), (std::vector<std::wstring>{L"Tag", L"Filename", L"Length"}));
    // A mode switch builds them.
    view->SetGroupView(true);
    view->SetGroupView(false);
    EXPECT_EQ(ColumnTitles(list), (std::vector<std::wstring>{L"Length", L"Filename"}));
    EXPECT_EQ(CellText(list, 0, 1), L"a");
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 90);
}

// The plain view's columns show their titles and texts whole; the column given the most room takes
// what the others leave of the list's width, so that columns that fit need no horizontal scroll
// bar. A width the user gave a column stays.
TEST_F(PlaylistViewTest, PlainColumnsFitTheirTextsAndTheListButKeepTheUsersWidths) {
    PlaylistItemId a = Add(L"1920x1080");
    view = std::make_unique<ZoPlaylistView>(&env.registry);
    view->SetColumns({{20, true, static_cast<int>(MetaType::Filename), nullptr},
                      {300, true, static_cast<int>(MetaType::Album), nullptr},
                      {20, true, static_cast<int>(MetaType::LengthHhmmss), nullptr}});
    handler = view->Attach(list);
    ShowWindow(window, SW_SHOW);  // the scroll bars come and go with the shown widget
    auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
    ASSERT_TRUE(tree);
    // What the widget shows, against the texts' extent in its own font.
    auto shown = [tree](int column) { return tree->header()->sectionSize(column); };
    auto extent = [tree](const QString& text) {
        return tree->fontMetrics().horizontalAdvance(text);
    };
    auto width = [this](int column) {
        return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
    };
    auto clientWidth = [this] {
        RECT client{};
        GetClientRect(list, &client);
        return static_cast<int>(client.right);
    };
    auto expectFilled = [&](const char* what) {
        QApplication::processEvents();
        EXPECT_EQ(width(0) + width(1) + width(2), clientWidth()) << what;
        EXPECT_EQ(tree->header()->length(), tree->viewport()->width()) << what;
        EXPECT_FALSE(tree->horizontalScrollBar()->isVisible()) << what;
    };
    mgr->GetItemById(a)->meta.Set(MetaType::LengthHhmmss, L"00:30");
    mgr->NotifyItemChanged(a);
    EXPECT_GT(shown(0), extent(QStringLiteral("1920x1080")));
    EXPECT_GT(shown(0), extent(QStringLiteral("Filename")));
    EXPECT_GT(shown(2), extent(QStringLiteral("00:30")));
    EXPECT_GT(shown(2), extent(QStringLiteral("Length")));
    EXPECT_EQ(width(0), shown(0));
    ASSERT_LT(clientWidth(), 340);  // the given widths do not fit: the widest column gives way
    EXPECT_LT(width(1), 300);
    expectFilled("narrower");

    // Wider: it takes the room; more rows bring the vertical scroll bar, and it gives way again.
    SetWindowPos(list, nullptr, 0, 0, 500, 200, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_GT(width(1), 300);
    expectFilled("wider");
    for (int i = 0; i < 30; ++i) Add(L"row " + std::to_wstring(i));
    PumpUntil([&] { return tree->verticalScrollBar()->isVisible(); });
    ASSERT_TRUE(tree->verticalScrollBar()->isVisible());
    expectFilled("with the vertical scroll bar");

    // A text longer than the room left is shown whole: columns that do not fit may scroll.
    const std::wstring longAlbum(60, L'W');
    mgr->GetItemById(a)->meta.Set(MetaType::Album, longAlbum);
    mgr->NotifyItemChanged(a);
    EXPECT_GT(shown(1), extent(QString::fromStdWString(longAlbum)));

    // A width the user gave stays, even when a longer text comes or the list is sized.
    tree->header()->resizeSection(0, 30);
    ASSERT_EQ(width(0), 30);
    mgr->GetItemById(a)->meta.Set(MetaType::Filename, L"3840x2160 and more");
    mgr->NotifyItemChanged(a);
    EXPECT_EQ(width(0), 30);
    tree->header()->resizeSection(1, 150);
    SetWindowPos(list, nullptr, 0, 0, 450, 200, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(width(1), 150);
    // The others still follow their texts.
    const int before = width(2);
    mgr->GetItemById(a)->meta.Set(MetaType::LengthHhmmss, L"100:00:30 and more");
    mgr->NotifyItemChanged(a);
    EXPECT_GT(width(2), before);
    EXPECT_GT(shown(2), extent(QStringLiteral("100:00:30 and more")));
}

// The rows of a bulk add are measured once it ends, not cell by cell: a few measurements for
// thousands of cells, and still each column as wide as its widest text, which in a proportional
// font need not be its longest.
TEST_F(PlaylistViewTest, ABulkAddWidensEachColumnToItsWidestTextWithFewMeasurements) {
    env.registry.RegisterFactory("ZoPlaylistFill",
                                 ZoObjDelayCreate<IZoPlaylistFill, ZoPlaylistFill>(), "");
    MakeView();
    auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
    ASSERT_TRUE(tree);
    auto extent = [tree](const std::wstring& text) {
        return tree->fontMetrics().horizontalAdvance(QString::fromStdWString(text));
    };
    auto width = [this](int column) {
        return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
    };
    const std::wstring wide(24, L'W');
    const std::wstring narrowLong(60, L'i');
    const std::wstring longLength = L"1000:00:10";
    ASSERT_GT(extent(wide), extent(narrowLong));
    ASSERT_GT(extent(wide), width(1));
    ASSERT_GT(extent(longLength), width(2));

    const int count = 3000;
    std::vector<PlaylistItemPtr> items;
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<PlaylistItem>();
        std::wstring name = L"clip " + std::to_wstring(i);
        if (i == 1000) name = wide;
        if (i == 2000) name = narrowLong;
        item->meta.Set(MetaType::Filename, name);
        item->meta.Set(MetaType::LengthHhmmss, i == 1500 ? longLength : L"00:10");
        items.push_back(item);
    }
    test::MessageCounter measured(list, LVM_GETSTRINGWIDTHW);
    ComponentAccessor<IZoPlaylistFill>(&env.registry).Get()->AddFiles(items, false);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), count);
    EXPECT_LT(measured.count, 100) << "for " << 3 * count << " cells";
    EXPECT_GT(width(0), extent(L"#" + wide));
    EXPECT_GT(width(1), extent(wide));
    EXPECT_GT(width(2), extent(longLength));
}

TEST_F(PlaylistViewTest, GroupViewChosenBeforeAttachingGroupsTheRowsAtOnce) {
    Add(L"x", L"One");
    Add(L"y", L"Two");
    view = std::make_unique<ZoPlaylistView>(&env.registry);
    IZoPlaylistView::ViewOptions options;
    options.mask = IZoPlaylistView::OptionGroupPattern;
    options.groupPattern = L"<Album>";
    view->SetOptions(options);
    view->SetGroupView(true);
    handler = view->Attach(list);
    EXPECT_EQ(Groups(list), (std::vector<std::wstring>{L"One: 0", L"Two: 1"}));
    EXPECT_NE(RowGroup(list, 0), RowGroup(list, 1));
    // Clearing the list removes the groups with the rows.
    mgr->ClearActivePlaylist();
    EXPECT_EQ(SendMessageW(list, LVM_GETGROUPCOUNT, 0, 0), 0);
    Add(L"z", L"Three");
    EXPECT_EQ(Groups(list), (std::vector<std::wstring>{L"Three: 0"}));
}

TEST_F(PlaylistViewTest, EachPlaylistKeepsItsScrollPositionSelectionAndFocus) {
    ShowWindow(window, SW_SHOW);
    for (int i = 0; i < 40; ++i) Add(L"track" + std::to_wstring(i));
    MakeView();
    SetRowState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
    SetRowState(list, 5, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Pump();
    RECT row{};
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
    const int height = row.bottom - row.top;
    SendMessageW(list, LVM_SCROLL, 0, 7 * height);
    ASSERT_EQ(GetScrollPos(list, SB_VERT), 7);

    PlaylistId other = mgr->CreatePlaylist(L"other");
    ASSERT_TRUE(mgr->SelectPlaylist(other));
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 0);
    ASSERT_TRUE(mgr->SelectPlaylist(1));
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 7);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 2, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 5, LVIS_SELECTED | LVIS_FOCUSED),
              LVIS_SELECTED | LVIS_FOCUSED);

    // Detaching keeps the position for the next attach.
    SendMessageW(list, LVM_SCROLL, 0, 3 * height);
    view->Detach();
    SendMessageW(list, LVM_SCROLL, 0, -20 * height);
    handler = view->Attach(list);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 10);

    // The next run of the program (a new view reading the store's file) shows the same.
    view->Detach();
    handler = nullptr;
    view.reset();
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    MakeView();
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 10);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 5, LVIS_SELECTED | LVIS_FOCUSED),
              LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(view->GetSelectedCount(), 2);
}

}  // namespace
