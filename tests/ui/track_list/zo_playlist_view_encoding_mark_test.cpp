/*
 * Drives an encoding mark on a real list view by emitting queue signals by hand, then reads back
 * the image index of each row. The queue is registered before the mark is built, since the
 * registry is all the mark gets to find it. The mark lives in an inner scope, so it ends while the
 * list still exists and its cleanup can be checked.
 */
#include "ui/track_list/zo_playlist_view_encoding_mark.h"

#include "app/zo_program_mgr.h"
#include "platform/display/win_image_list.h"
#include "platform/display/win_list_view.h"
#include "platform/resource_module.h"
#include "resources/program_resources.h"
#include "tests/platform/display/list_view_rows.h"
#include "tests/platform/display/test_dialog.h"
#include "tests/playlist/signalling_queue.h"

#include <gtest/gtest.h>

namespace {

using test::RowImage;

// A queue whose signals the test emits.
class SignalQueue final : public test::SignallingQueue {
public:
    // Sets only the outcome, no item id: the result counts for the track named by the preceding
    // trackStarted.
    void Finish(bool succeeded) {
        ZoTrackFinishedParam result;
        result.succeeded = succeeded;
        trackFinished(&result);
    }
};

// Null when the control has no small image list, which is how the end of the test sees that the
// mark's list is gone.
HIMAGELIST SmallImages(HWND list) {
    return reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
}

TEST(EncodingMarkOnListTest, RunMarksRowsByItemIdAnimatesOnTheTimerAndClearsWhenDestroyed) {
    SetProgramResources(GetProgramResourceTable());
    ZoProgramMgr registry;
    auto queue = std::make_shared<SignalQueue>();
    registry.RegisterInstance("ZoEncodingMgr", AsRegistered<IZoEncodingMgr>(queue), "");
    TestDialog dialog({Item(WC_LISTVIEW, L"", 100, LVS_REPORT, 5, 5, 180, 80)});
    HWND window = dialog.CreateModeless();
    HWND list = GetDlgItem(window, 100);
    for (int row = 0; row < 3; ++row) {
        LVITEMW item;
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
        item.iItem = row;
        wchar_t text[] = L"track";
        item.pszText = text;
        item.iImage = -1;
        // Ids 10 to 12 differ from rows 0 to 2, so a mark that took an id for a row index would
        // fail.
        item.lParam = 10 + row;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    {
        ZoPlaylistViewEncodingMark mark(list, &registry);
        // The marks and the 20 frames of the animation, 16 pixels square.
        HIMAGELIST images = SmallImages(list);
        ASSERT_TRUE(images);
        EXPECT_EQ(ImageList_GetImageCount(images), 22);
        int cx = 0;
        int cy = 0;
        ASSERT_TRUE(ImageList_GetIconSize(images, &cx, &cy));
        EXPECT_EQ(cx, 16);
        EXPECT_EQ(cy, 16);
        queue->started();
        queue->trackStarted(nullptr, 10);
        queue->Finish(true);
        queue->trackStarted(nullptr, 11);
        queue->Finish(false);
        queue->trackStarted(nullptr, 12);
        // Image 0 marks success and 1 failure; the frames start at 2, so the unfinished row 2
        // shows the first one.
        EXPECT_EQ(RowImage(list, 0), 0);
        EXPECT_EQ(RowImage(list, 1), 1);
        EXPECT_EQ(RowImage(list, 2), 2);
        // Sent directly, so the test waits for no real timer: one tick moves frame image 2 to 3.
        SendMessageW(list, WM_TIMER, EncodingMarkAnimation::kTimerId, 0);
        EXPECT_EQ(RowImage(list, 2), 3);
        SendMessageW(list, WM_TIMER, 7, 0);  // not the mark's timer
        EXPECT_EQ(RowImage(list, 2), 3);
    }
    for (int row = 0; row < 3; ++row) EXPECT_EQ(RowImage(list, row), -1) << row;
    EXPECT_EQ(SmallImages(list), nullptr);
    // The subclass is gone: the timer id reaches the control alone and changes nothing.
    SendMessageW(list, WM_TIMER, EncodingMarkAnimation::kTimerId, 0);
    EXPECT_EQ(RowImage(list, 2), -1);
    DestroyWindow(window);
}

}  // namespace
