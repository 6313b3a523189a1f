#pragma once

// The "AtFinish\..." settings, read when a conversion run ends and set in the options dialog, with
// the value each has before the user sets it.
struct FinishSetting {
    const wchar_t* key;
    int fallback;
};

inline constexpr FinishSetting kFinishShowLog{L"AtFinish\\ShowLog", 1};
inline constexpr FinishSetting kFinishOpenFolder{L"AtFinish\\OpenFolder", 0};
inline constexpr FinishSetting kFinishPlayInPlayer{L"AtFinish\\PlayInTSP", 0};
