/*
 * Checks the life of windows: creation and destruction order, refused creation, stale handles,
 * text, lookup and class registration. Most tests create windows through CreateTestWindow and
 * compare the journal, which the window procedures fill in call order, with an exact list.
 * Clearing the journal after creation leaves just the entries of the step under test.
 */
#include "platform/win_error.h"
#include "platform/win_user.h"
#include "tests/platform/test_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Entries = std::vector<std::string>;

TEST(WindowCore, CreationAndDestructionOrderWithChildrenAndOwnedWindows) {
    Journal journal;
    TestWindow parent{"P", &journal}, child{"C", &journal}, grandchild{"G", &journal},
        owned{"O", &journal};
    HWND p = CreateTestWindow(&parent);
    HWND c = CreateTestWindow(&child, p, WS_CHILD);
    HWND g = CreateTestWindow(&grandchild, c, WS_CHILD);
    // Without WS_CHILD the same argument makes p the owner instead of the parent, so o is
    // destroyed before p gets its own WM_DESTROY.
    HWND o = CreateTestWindow(&owned, p);
    ASSERT_TRUE(p && c && g && o);
    EXPECT_EQ(GetParent(c), p);
    EXPECT_EQ(GetOwnerWindow(o), p);
    EXPECT_EQ(journal.entries, (Entries{"P:NCCREATE", "P:CREATE", "C:NCCREATE", "C:CREATE",
                                        "G:NCCREATE", "G:CREATE", "O:NCCREATE", "O:CREATE"}));

    journal.entries.clear();
    EXPECT_TRUE(DestroyWindow(p));
    // Owned windows first; WM_DESTROY top-down, WM_NCDESTROY bottom-up.
    EXPECT_EQ(journal.entries, (Entries{"O:DESTROY", "O:NCDESTROY", "P:DESTROY", "C:DESTROY",
                                        "G:DESTROY", "G:NCDESTROY", "C:NCDESTROY", "P:NCDESTROY"}));
    for (HWND hwnd : {p, c, g, o}) EXPECT_FALSE(IsWindow(hwnd));
}

TEST(WindowCore, StaleHandleIsRefusedAndNeverReachesANewWindow) {
    TestWindow first{"A"}, second{"B"};
    HWND a = CreateTestWindow(&first);
    ASSERT_TRUE(DestroyWindow(a));
    HWND b = CreateTestWindow(&second);  // may take the freed slot
    // Even if the slot is used again, the handle value must differ; otherwise the calls on a below
    // would act on b.
    ASSERT_NE(a, b);
    // Zero is also a valid user data value, so the last error has to be cleared first to tell
    // failure from an empty slot.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(a, GWLP_USERDATA), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(SetWindowTextW(a, L"x"));
    EXPECT_FALSE(PostMessageW(a, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(a));
    // The refused calls left the new window alone: it still leads to its own TestWindow.
    EXPECT_EQ(GetWindowLongPtrW(b, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&second));
    DestroyWindow(b);
}

TEST(WindowCore, RefusedCreationYieldsNullAndEndsTheWindow) {
    Journal journal;
    TestWindow noNc{"N", &journal};
    // A refusal at WM_NCCREATE is followed by WM_NCDESTROY alone. The -1 from WM_CREATE below
    // comes later, so that window gets WM_DESTROY as well.
    noNc.nccreateResult = FALSE;
    EXPECT_EQ(CreateTestWindow(&noNc), nullptr);
    TestWindow noCreate{"R", &journal};
    noCreate.createResult = -1;
    EXPECT_EQ(CreateTestWindow(&noCreate), nullptr);
    EXPECT_EQ(journal.entries, (Entries{"N:NCCREATE", "N:NCDESTROY", "R:NCCREATE", "R:CREATE",
                                        "R:DESTROY", "R:NCDESTROY"}));
    EXPECT_EQ(
        CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST(WindowCore, DestroyingAWindowInsideItsOwnMessageIsSafe) {
    Journal journal;
    TestWindow window{"W", &journal};
    // Starts at -1, so the 0 expected later proves that the handler ran and found the user data
    // gone.
    LONG_PTR userDataAfter = -1;
    window.react = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg == WM_COMMAND) {
            EXPECT_TRUE(DestroyWindow(hwnd));
            userDataAfter = GetWindowLongPtrW(hwnd, GWLP_USERDATA);
            // The answer must still reach the sender although the window no longer exists when the
            // handler returns.
            result = 42;
            return true;
        }
        if (msg == WM_DESTROY) {
            // The nested call reports success but must not send WM_DESTROY again, or this handler
            // would call itself without end.
            EXPECT_TRUE(DestroyWindow(hwnd));  // again, from inside: no second round
        }
        return false;
    };
    HWND hwnd = CreateTestWindow(&window);
    journal.entries.clear();
    EXPECT_EQ(SendMessageW(hwnd, WM_COMMAND, 0, 0), 42);
    EXPECT_EQ(userDataAfter, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(journal.entries, (Entries{"W:COMMAND", "W:DESTROY", "W:NCDESTROY"}));
}

TEST(WindowCore, TextUserDataAndFindWindow) {
    TestWindow top{"T"}, child{"C"};
    // Created directly because CreateTestWindow gives its windows an empty title.
    HWND t = CreateWindowExW(0, TestWindowClass(), L"Title", 0, 0, 0, 0, 0, nullptr, nullptr,
                             nullptr, &top);
    HWND c = CreateTestWindow(&child, t, WS_CHILD);
    HWND m = CreateWindowExW(0, L"Message", L"Title", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                             nullptr);
    ASSERT_TRUE(t && c && m);
    wchar_t buffer[16];
    // The count leaves out the terminating NUL: 5 for "Title", and 4 when a buffer of 5 cuts the
    // longer text below.
    EXPECT_EQ(GetWindowTextW(t, buffer, 16), 5);
    EXPECT_EQ(std::wstring(buffer), L"Title");
    EXPECT_TRUE(SetWindowTextW(t, L"A longer title"));
    EXPECT_EQ(GetWindowTextLengthW(t), 14);
    EXPECT_EQ(GetWindowTextW(t, buffer, 5), 4);  // cut to the buffer, NUL included
    EXPECT_EQ(std::wstring(buffer), L"A lo");

    EXPECT_EQ(FindWindowW(L"zotestwindow", nullptr), t);  // class names ignore case
    EXPECT_EQ(FindWindowW(nullptr, L"A longer title"), t);
    EXPECT_EQ(FindWindowW(L"Message", nullptr), nullptr);  // message-only windows are not found
    // Takes the child c along, so no window of the class is left for the last lookup.
    DestroyWindow(t);
    DestroyWindow(m);
    EXPECT_EQ(FindWindowW(L"ZoTestWindow", nullptr), nullptr);
}

TEST(WindowCore, ClassRegistration) {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"ZoOnce";
    // Reserves room for one LONG_PTR per window. With 8-byte pointers offset 0 is valid and offset
    // 8 is the first one outside.
    wc.cbWndExtra = sizeof(LONG_PTR);
    ATOM atom = RegisterClassExW(&wc);
    ASSERT_NE(atom, 0);
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    // The atom returned by the registration stands in for the class name.
    HWND hwnd = CreateWindowExW(0, MAKEINTATOM(atom), L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_TRUE(hwnd);
    SetWindowLongPtrW(hwnd, 0, 1234);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, 0), 1234);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, 8), 0);  // past the extra bytes
    // A class cannot be removed while one of its windows exists. After DestroyWindow the same call
    // succeeds, even with the name in another case.
    EXPECT_FALSE(UnregisterClassW(L"ZoOnce", nullptr));
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClassW(L"zoonce", nullptr));
}
