#pragma once
// Building bars the short way: a toolbar made from a toolbar resource, and a rebar band sized to
// the window it holds. UI thread only.

#include "platform/display/win_rebar.h"
#include "platform/display/win_toolbar.h"

// The toolbar of the toolbar resource of the module (the program's for null), as a child of the
// parent with the style and control id: its buttons in resource order, enabled, each showing the
// next image of the resource's bitmap (cut at the resource's image size; the toolbar owns those
// images), separators 8 pixels wide. Null when the resource is missing or the window cannot be
// made; a missing bitmap leaves the buttons without images.
HWND CreateSimpleToolBarCtrl(HWND parent, int resourceId, DWORD style, UINT id,
                             HINSTANCE module = nullptr);

// Appends a band holding the window: id 60160 + the number of bands before it, child edge, a
// chevron when the window has toolbar buttons; its minimum and ideal width is the right edge of
// the last button and its minimum height that button's height (the window's size when it has no
// buttons). The window's extended toolbar style gets TBSTYLE_EX_HIDECLIPPEDBUTTONS. FALSE when
// the rebar refuses the band.
BOOL AddSimpleReBarBand(HWND rebar, HWND window);
