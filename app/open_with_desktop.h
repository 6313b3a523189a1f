#pragma once
// Opening a folder, a document or a web address with the desktop's opener (xdg-open, of the
// package xdg-utils). Nobody waits for it: when it fails, now or once the opener has ended, the
// failure goes to the program log with the target and the reason.

#include <string>

// target is an absolute path or an address ("https://..."). False when the opener could not be
// started (not installed, or a target it must not be given); a failure it reports later is only
// logged. The lines are worded in the language in use: window thread.
bool OpenWithDesktop(const std::wstring& target);
