#pragma once
// Message boxes, the open-file and folder choosers and the clipboard's text. UI thread only. Each
// question can be answered by a script (ui_script.h) so that nothing waits for a user in tests.

#include "platform/win_window.h"

#include <string>
#include <vector>

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONMASK = 0xF0;

// The button id; a null caption is "Error". A box closed without a button (Esc, the title bar)
// answers its cancelling button (IDCANCEL, else IDNO, else IDOK). A box that cannot be shown (no
// display, or a script without an answer for it) answers 0, as a failed message box does.
int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// Empty when cancelled. Filters are pairs of a description and ";"-separated patterns ("*.mp4").
std::vector<std::wstring> ChooseOpenFiles(
    HWND owner, const std::wstring& title, const std::wstring& folder,
    const std::vector<std::pair<std::wstring, std::wstring>>& filters, bool multiple);
std::wstring ChooseFolder(HWND owner, const std::wstring& title, const std::wstring& folder);
// The path to save to, empty when cancelled. path: the initial file name or path. A name chosen
// without an extension gets defaultExtension (no dot); an existing file is only answered after the
// user agreed to replace it. A script answers with kind "save", the replacement with "messagebox".
std::wstring ChooseSaveFile(HWND owner, const std::wstring& title, const std::wstring& path,
                            const std::vector<std::pair<std::wstring, std::wstring>>& filters,
                            const std::wstring& defaultExtension);

// Brings the file or folder chooser that is open forward and asks the desktop for attention to
// it; false when none is open.
bool ActivateOpenChooser();
// Closes the message boxes and the chooser that are open as their close buttons would: a box
// answers as cancelled (IDCANCEL where it has Cancel, IDNO where it has No), a chooser chooses
// nothing. For a program asked to end while a question waits for the user. UI thread.
void CloseOpenQuestions();

BOOL SetClipboardText(const std::wstring& text);
std::wstring GetClipboardText();
