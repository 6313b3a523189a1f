/*
 * Turns the clipboard call's BOOL into a plain bool for callers.
 */
#include "app_ui/copy_text_to_clipboard.h"

#include "platform/display/win_shell_ui.h"

bool CopyTextToClipboard(const std::wstring& text) { return SetClipboardText(text) != FALSE; }
