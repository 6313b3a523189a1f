#pragma once
// Dialogs for tests: a template built in code and a procedure that forwards to a function and
// records the WM_COMMAND ids it saw.

#include "platform/display/win_dialog.h"

#include <functional>
#include <vector>

struct TestDialog {
    std::vector<DialogItemTemplate> items;
    DialogTemplate templ;
    // Answers true when handled; the result goes to DWLP_MSGRESULT.
    std::function<bool(HWND, UINT, WPARAM, LPARAM)> react;
    // WM_COMMAND (id, code) in order, and WM_NOTIFY codes.
    std::vector<std::pair<int, int>> commands;
    std::vector<UINT> notifications;
    // Ends the dialog on IDOK and IDCANCEL unless react handled them.
    bool endOnOkCancel = true;

    TestDialog(std::vector<DialogItemTemplate> list, short cx = 200, short cy = 100,
               DWORD style = WS_POPUP | WS_CAPTION);
    INT_PTR RunModal(HWND parent = nullptr);
    HWND CreateModeless(HWND parent = nullptr);
};

DialogItemTemplate Item(const wchar_t* cls, const wchar_t* text, int id, DWORD style, short x,
                        short y, short cx, short cy);
// Posts a key-down as the input layer would, for a key without a Qt event behind it.
void PostKey(HWND hwnd, int vk);
// Handles queued messages until the predicate holds or the queue stays empty.
void PumpUntil(const std::function<bool()>& done);
