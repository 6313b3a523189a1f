#pragma once
// The texts of the seek and volume bars' tips, for a fraction 0..1 of the bar's range.

#include <string>

// The time at that fraction of the duration (seconds); empty while the duration is unknown.
std::wstring SeekTipText(float fraction, double duration);
// The volume in percent and in decibels: "50% | -6.02dB"; silence reads -100.00dB.
std::wstring VolumeTipText(float fraction);
