/*
 * Checks how CContainedWindow objects stack on one window and how message maps choose a handler. A
 * message sent to the window enters the layer attached last; a handler that sets handled to FALSE
 * lets it go on to the procedure found at attaching, down to the window's own. The map classes
 * record what they see in a log or in counters, and the tests compare these with the expected
 * order. Layers come off in the reverse order of attaching, unless WM_NCDESTROY detaches them.
 */
#include "platform/contained_window.h"
#include "platform/msg_map.h"
#include "tests/platform/test_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT kPing = WM_USER + 1;
constexpr UINT kOnlyInner = WM_USER + 2;

// Logs the messages its map sees and answers kPing with its own tag.
class Layer : public CMessageMap {
public:
    // The log is borrowed and shared by the layers of a test, so entries interleave in call order;
    // it must outlive the layer.
    Layer(std::string tag, std::vector<std::string>* log) : tag_(std::move(tag)), log_(log) {}

    BEGIN_MSG_MAP(Layer)
    MESSAGE_HANDLER(kPing, OnPing)
    MESSAGE_HANDLER(WM_NCDESTROY, OnNcDestroy)
    ALT_MSG_MAP(9)
    MESSAGE_HANDLER(kPing, OnAltPing)
    END_MSG_MAP()

    bool passPing = true;

private:
    // The 7 reaches the sender only when passPing is false. Otherwise the message goes on and the
    // answer of the previous procedure replaces it.
    LRESULT OnPing(UINT, WPARAM, LPARAM, BOOL& handled) {
        log_->push_back(tag_);
        handled = passPing ? FALSE : TRUE;  // pass on to the previous procedure
        return 7;
    }
    // Leaves handled alone, which counts as handled, so the 9 becomes the result of the send.
    LRESULT OnAltPing(UINT, WPARAM, LPARAM, BOOL&) {
        log_->push_back(tag_ + "-alt");
        return 9;
    }
    // The message has to be passed on, or the layers below and the window's own procedure would
    // not learn that the window ends.
    LRESULT OnNcDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
        log_->push_back(tag_ + "-end");
        handled = FALSE;
        return 0;
    }
    std::string tag_;
    std::vector<std::string>* log_;
};

class Helper : public CMessageMap {
public:
    BEGIN_MSG_MAP(Helper)
    MESSAGE_HANDLER(kOnlyInner, OnInner)
    ALT_MSG_MAP(3)
    COMMAND_ID_HANDLER(77, OnCommand)
    END_MSG_MAP()
    int inner = 0;
    int commands = 0;

private:
    // Returns the new count, so the caller's result also shows how often the handler has run.
    LRESULT OnInner(UINT, WPARAM, LPARAM, BOOL&) { return ++inner; }
    LRESULT OnCommand(WORD, WORD, HWND, BOOL&) { return ++commands; }
};

// Has no handlers of its own: what the helper's maps do not take is reported as unhandled.
class Outer : public CMessageMap {
public:
    BEGIN_MSG_MAP(Outer)
    CHAIN_MSG_MAP_MEMBER(helper)
    ALT_MSG_MAP(5)
    CHAIN_MSG_MAP_ALT_MEMBER(helper, 3)
    END_MSG_MAP()
    Helper helper;
};

}  // namespace

TEST(Subclass, ChainPassesMessagesDownAndRemovesOnlyTheCurrentProcedure) {
    std::vector<std::string> log;
    Journal journal;
    TestWindow base{"base", &journal};
    // The 100 marks an answer from the window's own procedure, distinct from the layers' 7. Other
    // messages return false and get their default handling.
    base.react = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg != kPing) return false;
        result = 100;
        return true;
    };
    HWND hwnd = CreateTestWindow(&base);
    // Read before anything is attached, to prove at the end that the chain was fully undone.
    auto original = GetWindowLongPtrW(hwnd, GWLP_WNDPROC);
    Layer innerMap("inner", &log), outerMap("outer", &log);
    CContainedWindow inner(&innerMap), outer(&outerMap);
    ASSERT_TRUE(inner.SubclassWindow(hwnd));
    ASSERT_TRUE(outer.SubclassWindow(hwnd));
    EXPECT_FALSE(outer.SubclassWindow(hwnd));  // already attached

    // Both handlers return 7 but pass the message on, so the 100 from the base wins.
    EXPECT_EQ(SendMessageW(hwnd, kPing, 0, 0), 100);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
    // Now the outer layer keeps the message, and neither the inner layer nor the base sees it.
    outerMap.passPing = false;
    log.clear();
    EXPECT_EQ(SendMessageW(hwnd, kPing, 0, 0), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"outer"}));

    // The inner layer is not current: it stays in place and the chain keeps working.
    EXPECT_EQ(inner.UnsubclassWindow(), nullptr);
    EXPECT_EQ(inner.m_hWnd, hwnd);
    EXPECT_EQ(outer.UnsubclassWindow(), hwnd);
    // Taking off the outer layer puts back the procedure it had found when attached, which is the
    // inner one's.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC),
              reinterpret_cast<LONG_PTR>(inner.GetWndProc()));
    EXPECT_EQ(inner.UnsubclassWindow(), hwnd);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), original);
    DestroyWindow(hwnd);
}

TEST(Subclass, NcDestroyReachesEveryLayerAndDetachesThem) {
    std::vector<std::string> log;
    Journal journal;
    TestWindow base{"base", &journal};
    HWND hwnd = CreateTestWindow(&base);
    Layer innerMap("inner", &log), outerMap("outer", &log);
    CContainedWindow inner(&innerMap), outer(&outerMap);
    inner.SubclassWindow(hwnd);
    outer.SubclassWindow(hwnd);
    journal.entries.clear();
    DestroyWindow(hwnd);
    EXPECT_EQ(log, (std::vector<std::string>{"outer-end", "inner-end"}));
    EXPECT_EQ(journal.entries.back(), "base:NCDESTROY");
    // Nobody called UnsubclassWindow here: the end of the window alone cleared both handles.
    EXPECT_EQ(inner.m_hWnd, nullptr);
    EXPECT_EQ(outer.m_hWnd, nullptr);
}

TEST(Subclass, ContainedWindowCreatedAsSuperclassRoutesItsMapId) {
    std::vector<std::string> log;
    Layer map("proxy", &log);
    // The 9 selects the alternate map, so kPing runs OnAltPing and logs "proxy-alt" instead of
    // "proxy".
    CContainedWindow window(&map, 9);
    HWND hwnd = window.Create(L"Message", HWND_MESSAGE, RECT{}, nullptr, WS_CHILD);
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(window.m_hWnd, hwnd);
    EXPECT_EQ(SendMessageW(hwnd, kPing, 0, 0), 9);
    EXPECT_EQ(log, (std::vector<std::string>{"proxy-alt"}));
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_EQ(window.m_hWnd, nullptr);
}

TEST(MessageMap, AlternateMapsAndChaining) {
    Outer outer;
    LRESULT result = 0;
    // The last argument picks the map; 0 is the default one, which chains to the helper's default
    // map.
    EXPECT_TRUE(outer.ProcessWindowMessage(nullptr, kOnlyInner, 0, 0, result, 0));
    EXPECT_EQ(result, 1);
    // Map 5 chains to the helper's map 3, which does not know kOnlyInner but takes command 77.
    EXPECT_FALSE(outer.ProcessWindowMessage(nullptr, kOnlyInner, 0, 0, result, 5));
    // MAKELONG(77, 0) puts the command id in the low word, where COMMAND_ID_HANDLER looks for it.
    EXPECT_TRUE(outer.ProcessWindowMessage(nullptr, WM_COMMAND, MAKELONG(77, 0), 0, result, 5));
    EXPECT_FALSE(outer.ProcessWindowMessage(nullptr, WM_COMMAND, MAKELONG(78, 0), 0, result, 5));
    EXPECT_FALSE(outer.ProcessWindowMessage(nullptr, WM_COMMAND, MAKELONG(77, 0), 0, result,
                                            4));  // unknown id
    // Of the five calls two were taken, one per handler; the refused ones must not have run
    // either.
    EXPECT_EQ(outer.helper.inner, 1);
    EXPECT_EQ(outer.helper.commands, 1);
}

namespace {

// Deletes the subclass that routes to it when it sees kPing, and leaves the message unhandled.
class SelfDeleting : public CMessageMap {
public:
    BEGIN_MSG_MAP(SelfDeleting)
    MESSAGE_HANDLER(kPing, OnPing)
    END_MSG_MAP()
    std::unique_ptr<CContainedWindow> window;

private:
    LRESULT OnPing(UINT, WPARAM, LPARAM, BOOL& handled) {
        // Destroys the subclass whose procedure is running. The map itself belongs to the test and
        // lives on, so setting handled and returning stay valid.
        window.reset();
        handled = FALSE;
        return 0;
    }
};

}  // namespace

TEST(Subclass, ObjectDeletedInsideItsOwnMessageStillPassesItOn) {
    Journal journal;
    TestWindow base{"base", &journal};
    base.react = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg != kPing) return false;
        result = 100;
        return true;
    };
    HWND hwnd = CreateTestWindow(&base);
    auto original = GetWindowLongPtrW(hwnd, GWLP_WNDPROC);
    SelfDeleting map;
    map.window = std::make_unique<CContainedWindow>(&map);
    ASSERT_TRUE(map.window->SubclassWindow(hwnd));
    // The 100 shows that the message still reached the base after the subclass object was gone.
    EXPECT_EQ(SendMessageW(hwnd, kPing, 0, 0), 100);
    EXPECT_EQ(map.window, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), original);  // taken off as it went
    EXPECT_TRUE(DestroyWindow(hwnd));
}
