// The track list of the real main window shows the player's state outside conversion runs and the
// run's marks during one.

#include "platform/display/qt_view.h"
#include "platform/display/win_image_list.h"
#include "platform/display/win_list_view.h"
#include "playlist/i_zo_encoding_destination.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "tests/platform/display/list_view_rows.h"
#include "tests/support/real_input.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/program_session.h"
#include "ui/encoding/c_source_dlg.h"
#include "ui/main/main_logic.h"
#include "ui/shared/command_ids.h"

#include <QAbstractItemView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::RowImage;

int ImageCount(HWND list) {
    return ImageList_GetImageCount(
        reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0)));
}

TEST(TrackListMarksTest, ARunShowsItsMarksAndThePlayerMarkComesBackAfterIt) {
    test::ProgramSession session;
    session.Playlists()->ClearActivePlaylist();
    test::TempDir out;
    auto destination = GetComponent<IZoEncodingDestination>();
    destination->SetFolderType(DestinationSpecificFolder);
    destination->SetFolder(out.Wide());
    // None of them opens, so each track fails at once.
    const PlaylistItemId first = session.AddTrack(out.Wide("missing0.mkv"));
    for (int i = 1; i < 3; ++i) session.AddTrack(out.Wide("missing" + std::to_string(i) + ".mkv"));
    session.Pump();
    HWND tracks = GetDlgItem(session.Window().GetMainLogic()->MainArea().SourceList().m_window,
                             CSourceDlg::kTrackList);
    ASSERT_TRUE(tracks);
    // Before a run: the player's state images, the stopped one on the item that would play next.
    EXPECT_EQ(ImageCount(tracks), 4);
    ASSERT_TRUE(
        session.Playlists()->SetPlayingItem(session.Playlists()->GetActivePlaylistId(), first));
    EXPECT_EQ(RowImage(tracks, 0), 2);

    // What the list showed as each track started, before the run's mark took it up.
    struct Seen {
        int images;
        int startingRow;
        int previousRow;
    };
    std::vector<Seen> seen;
    boost::signals2::scoped_connection started =
        GetComponent<IZoEncodingMgr>()->ConnectTrackStarted(
            [&](const std::shared_ptr<PlaylistItem>&, const unsigned long& id) {
                LVFINDINFOW find;
                find.flags = LVFI_PARAM;
                find.lParam = static_cast<LPARAM>(id);
                auto row = static_cast<int>(SendMessageW(tracks, LVM_FINDITEMW,
                                                         static_cast<WPARAM>(-1),
                                                         reinterpret_cast<LPARAM>(&find)));
                seen.push_back({ImageCount(tracks), RowImage(tracks, row),
                                row > 0 ? RowImage(tracks, row - 1) : -1});
            });
    SendMessageW(session.Dialog(), WM_COMMAND, ID_CONVERT_ALL, 0);
    session.Pump();

    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) EXPECT_EQ(s.images, 22);  // the run's marks and animation frames
    // The stopped mark gave way to the run's marks; failed tracks show image 1.
    EXPECT_EQ(seen[0].startingRow, -1);
    EXPECT_EQ(seen[1].previousRow, 1);
    EXPECT_EQ(seen[2].previousRow, 1);
    // After the run the player's images are back, with the stopped mark on the next item.
    EXPECT_EQ(ImageCount(tracks), 4);
    EXPECT_EQ(RowImage(tracks, 0), 2);
    EXPECT_EQ(RowImage(tracks, 1), -1);
    EXPECT_EQ(RowImage(tracks, 2), -1);
    destination->SetFolderType(DestinationSourceFolder);
}

TEST(TrackListMarksTest, ADoubleClickThatMovesTheMarkKeepsEveryRowAsHigh) {
    test::ProgramSession session;
    session.Playlists()->ClearActivePlaylist();
    const PlaylistItemId first = session.AddTrack(L"/nowhere/\u00c4rger \u00fcber \u00d6l.mkv");
    session.AddTrack(L"/nowhere/\u00d1and\u00fa.mkv");
    session.AddTrack(L"/nowhere/clip.mkv");
    ASSERT_TRUE(
        session.Playlists()->SetPlayingItem(session.Playlists()->GetActivePlaylistId(), first));
    session.Pump();
    HWND tracks = GetDlgItem(session.Window().GetMainLogic()->MainArea().SourceList().m_window,
                             CSourceDlg::kTrackList);
    auto* view = qobject_cast<QAbstractItemView*>(qtview::WidgetOf(tracks));
    ASSERT_TRUE(view);
    auto rowRect = [&](int row) {
        RECT r{};
        SendMessageW(tracks, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&r));
        return r;
    };
    // The text with its accents fits, with the room the list's rows have.
    const int textHeight = view->fontMetrics().height();
    const int before = rowRect(0).bottom - rowRect(0).top;
    EXPECT_GE(before, textHeight + 4);
    EXPECT_EQ(RowImage(tracks, 0), 2);

    // The user double-clicks the second track: the mark moves there, the first row has none.
    const RECT second = rowRect(1);
    test::DoubleClick(view->viewport(), QPoint(60, (second.top + second.bottom) / 2));
    session.Pump();
    EXPECT_EQ(RowImage(tracks, 0), -1);
    EXPECT_EQ(RowImage(tracks, 1), 2);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(rowRect(row).bottom - rowRect(row).top, before) << "row " << row;
}

}  // namespace
