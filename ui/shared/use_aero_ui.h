#pragma once
// Whether the main window family is drawn with the glass look. The dispatch window sets it each
// time it builds the main window; the main window and its panels read it when they are made. With
// it the main window has no size grip. Main thread.

// Integer, default 1.
inline constexpr const wchar_t* kUseAeroSetting = L"General\\UseAero";

// The glass look has no counterpart on a Linux desktop: it is off whatever "General\UseAero"
// holds, and the stored value stays as it is.
inline constexpr bool kGlassLookAvailable = false;

inline bool UseAeroUi = false;
