/*
 * Builds display strings from a bar's fraction or a time in seconds, leaving the clock layout to
 * FormatDuration.
 */
#include "ui/player/player_tip_texts.h"

#include "playlist/media_value_format.h"

#include <cmath>
#include <cstdint>
#include <cwchar>

std::wstring SeekTipText(float fraction, double duration) {
    // The negated test also catches a NaN duration.
    if (!(duration > 0)) return {};
    return FormatDuration(static_cast<std::int64_t>(static_cast<double>(fraction) * duration));
}

std::wstring VolumeTipText(float fraction) {
    const int percent = static_cast<int>(fraction * 100 + 0.5f);
    // Zero has no logarithm, hence the fixed floor; 50 gives 20 * log10(0.5) = -6.02.
    const double dB = percent <= 0.00001 ? -100.0 : 20 * std::log10(std::abs(percent) / 100.0);
    wchar_t text[64];
    std::swprintf(text, sizeof text / sizeof *text, L"%d%% | %.2fdB", percent, dB);
    return text;
}

std::wstring PositionText(float seconds, float duration) {
    std::wstring text = FormatDuration(static_cast<std::int64_t>(seconds + 0.5f));
    if (duration >= 0) text += L" / " + FormatDuration(static_cast<std::int64_t>(duration + 0.5f));
    return text;
}
