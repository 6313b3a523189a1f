#pragma once
// Access keys: the character after a single "&" in the text of a menu item or a dialog control
// ("&&" shows one "&"), pressed with Alt. UI thread only.

#include "platform/win_user.h"

#include <string>

// The text's access key in upper case, or 0 when it has none.
wchar_t AccessKeyOf(const std::wstring& text);
// Whether the key message (its virtual key and lParam) presses the text's access key: the
// character the key carries, or the letter or digit of a key that carries none.
bool PressesAccessKey(const std::wstring& text, WPARAM key, LPARAM lParam);
