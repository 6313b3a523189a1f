#pragma once
// Files dropped onto a window. A window that accepts files (DragAcceptFiles, or made with
// WS_EX_ACCEPTFILES) is posted WM_DROPFILES with an HDROP in wParam when the user drops local files
// on it; the receiver reads it with DragQueryFileW/DragQueryPoint and frees it with DragFinish.
// UI thread only.

#include "platform/win_window.h"

#include <string>
#include <vector>

struct HDROP__;
using HDROP = HDROP__*;

// Turns accepting dropped files on or off for the window (its WS_EX_ACCEPTFILES style).
void DragAcceptFiles(HWND hwnd, BOOL accept);
// With index 0xFFFFFFFF: the number of files. With a null buffer: the length of the file's path in
// characters, without the terminator. Otherwise copies at most size - 1 characters and a
// terminator and returns the characters copied. 0 for an unknown or finished handle or a bad index.
UINT DragQueryFileW(HDROP drop, UINT index, wchar_t* buffer, UINT size);
// Where the files were dropped, in the client coordinates of the window; FALSE when they were
// dropped outside its client area or the handle is unknown.
BOOL DragQueryPoint(HDROP drop, POINT* point);
// Frees the handle; later queries with it answer 0.
void DragFinish(HDROP drop);

// Makes the handle the view posts with WM_DROPFILES; owned by the receiver (DragFinish).
HDROP MakeFileDrop(std::vector<std::wstring> paths, POINT point, bool inClient);
