// Files dropped on the track list go through the adding component's worker into the playlist.

#include "app/zo_obj_delay_create.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_drop_files.h"
#include "platform/display/win_list_view.h"
#include "platform/wide_path.h"
#include "playlist/zo_playlist_item_meta.h"
#include "tests/platform/display/test_dialog.h"
#include "tests/playlist/fill_environment.h"
#include "ui/track_list/zo_playlist_fill.h"
#include "ui/track_list/zo_playlist_view.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Sets up the way from a drop to the playlist: a registry with the fill component and the item
// factory, a dialog with a list, and a view attached to that list.
class DroppedFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(test::BindSystemFfmpeg()); }

    DroppedFilesTest() {
        // OpenPathList writes its temporary list into this folder and starts no job when it
        // cannot.
        fs::create_directories(env.dir.path() / "tmp");
        fill->SetTempFolder(WideFromPath(env.dir.path() / "tmp"));
        // The registered object is the one the tests hold, so fill->IsBusy() tells of the jobs
        // that drops start.
        env.registry.RegisterInstance("ZoPlaylistFill", AsRegistered<IZoPlaylistFill>(fill), "");
        env.registry.RegisterFactory(
            "ZoPlaylistItemMeta", ZoObjDelayCreate<IZoPlaylistItemMeta, ZoPlaylistItemMeta>(), "");
        window = dialog.CreateModeless();
        list = GetDlgItem(window, 100);
        view = std::make_unique<ZoPlaylistView>(&env.registry);
        handler = view->Attach(list);
    }
    ~DroppedFilesTest() override {
        // The view goes while the list it is attached to still exists; the other members are
        // destroyed after this body.
        view.reset();
        DestroyWindow(window);
    }

    int Rows() { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

    // Drops the files on the target widget at the point, as the desktop's drag does.
    static void DropOn(QWidget* target, QPoint at, const std::vector<std::wstring>& paths) {
        // The events keep only a pointer to the data. A local is enough because sendEvent delivers
        // before it returns.
        QMimeData data;
        QList<QUrl> urls;
        for (const std::wstring& path : paths)
            urls << QUrl::fromLocalFile(QString::fromStdWString(path));
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Sent whether or not the enter event was accepted, so a refused drop has to be refused by
        // the drop handling too.
        QCoreApplication::sendEvent(target, &drop);
    }

    // Declared first because fill is built from its registry; it is also destroyed last.
    test::FillEnvironment env;
    std::shared_ptr<ZoPlaylistFill> fill = std::make_shared<ZoPlaylistFill>(&env.registry);
    TestDialog dialog{{Item(WC_LISTVIEW, L"", 100, LVS_REPORT | WS_TABSTOP, 5, 5, 180, 80)}};
    HWND window = nullptr;
    HWND list = nullptr;
    std::unique_ptr<ZoPlaylistView> view;
    IZoPlaylistView::MessageHandler handler;
};

TEST_F(DroppedFilesTest, TwoClipsDroppedOnTheRowsBecomeTwoTracksAndADropElsewhereAddsNothing) {
    const std::wstring first = test::LinkClip(env.dir.path(), "first.mp4", "mp4_h264_aac");
    // A path longer than the 260 characters of the Windows buffer arrives whole.
    fs::path deep = env.dir.path();
    // Four names of 70 characters with their separators add 284, which passes 260 wherever the
    // temporary folder lies.
    for (int i = 0; i < 4; ++i) deep /= std::string(70, static_cast<char>('a' + i));
    const std::wstring second = test::LinkClip(deep, "second.webm", "webm_vp8_vorbis");
    ASSERT_GT(second.size(), 260u);
    EXPECT_TRUE(GetWindowLongPtrW(list, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);

    // Outside the rows (on the header, or beyond the control): left to the control, nothing added.
    HDROP outside = MakeFileDrop({first}, POINT{5, -4}, false);
    ASSERT_TRUE(PostMessageW(list, WM_DROPFILES, reinterpret_cast<WPARAM>(outside), 0));
    // A drop that adds nothing gives no event to wait for, so messages simply run for 50 ms.
    test::PumpUntil([] { return false; }, 50);
    EXPECT_FALSE(fill->IsBusy());
    EXPECT_EQ(env.Manager()->GetItemCount(), 0);
    // The drop was not taken, so its handle is still the test's to finish; an accepted drop is
    // finished by its handling.
    DragFinish(outside);

    HDROP inside = MakeFileDrop({first, second}, POINT{20, 20}, true);
    ASSERT_TRUE(PostMessageW(list, WM_DROPFILES, reinterpret_cast<WPARAM>(inside), 0));
    // Idle alone would not do: fill is also idle before the posted message is handled. The row
    // count shows that the job has run.
    ASSERT_TRUE(test::PumpUntil([&] { return !fill->IsBusy() && Rows() == 2; }));
    EXPECT_EQ(env.ActivePaths(), (std::vector<std::wstring>{first, second}));
    // The handle was finished, and nothing was replaced or played.
    EXPECT_EQ(DragQueryFileW(inside, 0xFFFFFFFF, nullptr, 0), 0u);
    EXPECT_TRUE(env.playback->calls.empty());

    // A second drop appends behind the first two.
    const std::wstring third = test::LinkClip(env.dir.path(), "third.avi", "avi_mpeg4_mp3");
    HDROP more = MakeFileDrop({third}, POINT{20, 20}, true);
    ASSERT_TRUE(PostMessageW(list, WM_DROPFILES, reinterpret_cast<WPARAM>(more), 0));
    ASSERT_TRUE(test::PumpUntil([&] { return !fill->IsBusy() && Rows() == 3; }));
    EXPECT_EQ(env.ActivePaths().back(), third);

    view->Detach();
    // Attach had turned this style on, as checked at the start; Detach has to take it back.
    EXPECT_FALSE(GetWindowLongPtrW(list, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(DroppedFilesTest, TheDesktopsDropOnTheRowsAddsAndOneOnTheHeaderDoesNot) {
    const std::wstring clip = test::LinkClip(env.dir.path(), "clip.mp4", "mp4_h264_aac");
    auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
    ASSERT_TRUE(tree);
    // Shown, with messages run for a moment, so that the header is laid out before its centre is
    // taken.
    ShowWindow(window, SW_SHOW);
    test::PumpUntil([] { return false; }, 50);
    // The header does not take drops itself, so the desktop hands them to the list's widget.
    const QPoint onHeader = tree->header()->geometry().center();
    // The header's geometry is in the tree's coordinates, so the point fits the tree as it stands.
    DropOn(tree, onHeader, {clip});
    test::PumpUntil([] { return false; }, 50);
    EXPECT_FALSE(fill->IsBusy());
    EXPECT_EQ(env.Manager()->GetItemCount(), 0);

    // The viewport is the area below the header with its own origin, so (10, 10) lies among the
    // rows' space even while the list is empty.
    DropOn(tree->viewport(), QPoint(10, 10), {clip});
    ASSERT_TRUE(test::PumpUntil([&] { return !fill->IsBusy() && Rows() == 1; }));
    EXPECT_EQ(env.ActivePaths(), std::vector<std::wstring>{clip});
}

}  // namespace
