/*
 * Sends Qt drag events to a dialog's widget and checks the WM_DROPFILES message that results, then
 * checks when ShowWindow reports a change. The dialog's message hook copies the paths and the
 * point while it handles the drop. It keeps the handle unfinished so that the test can query it
 * further and release it itself.
 */
#include "platform/qt_view.h"
#include "platform/win_drop_files.h"
#include "tests/platform_qt/test_dialog.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Dropped {
    std::vector<std::wstring> paths;
    POINT point;
    BOOL inClient = FALSE;
    HDROP handle = nullptr;
};

// Delivers a drag entering and a drop at `at` of the given URLs, as the desktop would.
bool DropOn(QWidget* widget, const QList<QUrl>& urls, QPoint at) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    // A refused drag gets no drop event, so false can mean a refusal at either stage.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

}  // namespace

TEST(FileDrop, LocalFilesBecomeDropFilesThatTheReceiverReads) {
    TestDialog dialog({});
    std::vector<Dropped> drops;
    dialog.react = [&](HWND, UINT msg, WPARAM wParam, LPARAM) {
        if (msg != WM_DROPFILES) return false;
        Dropped d;
        d.handle = reinterpret_cast<HDROP>(wParam);
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        UINT count = DragQueryFileW(d.handle, 0xFFFFFFFFu, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // The first call returns the length without the terminator, and the second passes one
            // more to make room for it: "/tmp/a clip.mp4" has 15 characters, so 16 are offered.
            std::wstring path(DragQueryFileW(d.handle, i, nullptr, 0), L'\0');
            DragQueryFileW(d.handle, i, path.data(), static_cast<UINT>(path.size() + 1));
            d.paths.push_back(path);
        }
        d.inClient = DragQueryPoint(d.handle, &d.point);
        drops.push_back(d);
        return true;
    };
    HWND hwnd = dialog.CreateModeless();
    QWidget* widget = qtview::WidgetOf(hwnd);
    ASSERT_NE(widget, nullptr);

    // Not accepting yet: the drag is refused.
    EXPECT_FALSE(DropOn(widget, {QUrl::fromLocalFile("/tmp/a.mp4")}, QPoint(3, 4)));

    DragAcceptFiles(hwnd, TRUE);
    EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // Remote URLs are not files; a drag of nothing but them is refused too.
    EXPECT_FALSE(DropOn(widget, {QUrl("https://example.org/v.mp4")}, QPoint(3, 4)));
    // The remote URL in the middle is left out and the local files close up to indexes 0 and 1,
    // which is why index 2 is a bad one below.
    EXPECT_TRUE(DropOn(widget,
                       {QUrl::fromLocalFile("/tmp/a clip.mp4"), QUrl("https://example.org/v.mp4"),
                        QUrl::fromLocalFile(QString::fromWCharArray(L"/tmp/\u00e9t\u00e9.mkv"))},
                       QPoint(7, 9)));
    // The message need not have arrived when the drop returns, so the queue is pumped until it
    // has.
    PumpUntil([&] { return !drops.empty(); });
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].paths, (std::vector<std::wstring>{L"/tmp/a clip.mp4", L"/tmp/\u00e9t\u00e9.mkv"}));
    EXPECT_EQ(drops[0].point.x, 7);
    EXPECT_EQ(drops[0].point.y, 9);
    EXPECT_TRUE(drops[0].inClient);

    HDROP handle = drops[0].handle;
    // A buffer too small takes what fits and its terminator; a bad index answers 0.
    wchar_t small[5] = {L'x', L'x', L'x', L'x', L'x'};
    // The five places hold "/tmp" and the terminator, and the result counts the 4 characters only.
    // The buffer starts full of x, so a missing terminator would show.
    EXPECT_EQ(DragQueryFileW(handle, 0, small, 5), 4u);
    EXPECT_EQ(std::wstring(small), L"/tmp");
    EXPECT_EQ(DragQueryFileW(handle, 2, nullptr, 0), 0u);
    // The hook did not release the handle, so it is done here, once.
    DragFinish(handle);
    // A finished handle is stale, not read.
    EXPECT_EQ(DragQueryFileW(handle, 0xFFFFFFFFu, nullptr, 0), 0u);
    POINT p{};
    EXPECT_FALSE(DragQueryPoint(handle, &p));

    DragAcceptFiles(hwnd, FALSE);
    EXPECT_FALSE(DropOn(widget, {QUrl::fromLocalFile("/tmp/b.mp4")}, QPoint(3, 4)));
    DestroyWindow(hwnd);
}

TEST(ShowWindow, TellsTheWindowOnlyWhenItsVisibilityChanges) {
    TestDialog dialog({});
    std::vector<WPARAM> told;
    std::vector<BOOL> visibleWhenTold;
    dialog.react = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
        if (msg == WM_SHOWWINDOW) {
            told.push_back(wParam);
            // Visibility is read inside the handler, to catch the state at the moment of the
            // message.
            visibleWhenTold.push_back(IsWindowVisible(hwnd));
        }
        return false;
    };
    HWND hwnd = dialog.CreateModeless();
    // The dialog must start hidden, or the first ShowWindow would change nothing. Of the four
    // calls, the first and third change the visibility, giving two messages.
    ASSERT_FALSE(IsWindowVisible(hwnd));
    ShowWindow(hwnd, SW_SHOW);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    ShowWindow(hwnd, SW_HIDE);
    ShowWindow(hwnd, SW_HIDE);
    EXPECT_EQ(told, (std::vector<WPARAM>{TRUE, FALSE}));
    // Sent before the change takes effect.
    EXPECT_EQ(visibleWhenTold, (std::vector<BOOL>{FALSE, TRUE}));
    DestroyWindow(hwnd);
}
