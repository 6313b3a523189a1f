#pragma once
// Whether the main window family is drawn with the glass look. The dispatch window sets it from
// "General\UseAero" each time it builds the main window; the main window and its panels read it
// when they are made. Desktop composition is never on here, so the look shows only in what does
// not need it: the main window has no size grip with it. Main thread.

// Integer, default 1.
inline constexpr const wchar_t* kUseAeroSetting = L"General\\UseAero";

inline bool UseAeroUi = false;
