#pragma once
// The texts the player's controls show: the seek and volume bars' tips, for a fraction 0..1 of the
// bar's range, and the position beside the seek bar.

#include <string>

// The time at that fraction of the duration (seconds); empty while the duration is unknown.
std::wstring SeekTipText(float fraction, double duration);
// The volume in percent and in decibels: "50% | -6.02dB"; silence reads -100.00dB.
std::wstring VolumeTipText(float fraction);
// "01:05 / 03:20" for a position and a duration in seconds; the position alone while the duration
// is unknown (negative).
std::wstring PositionText(float seconds, float duration);
