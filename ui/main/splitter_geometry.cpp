/*
 * Converts between a split share and pixel positions: Layout goes from share to spans, Drag from
 * mouse position back to a share. Both work on the usable length, which excludes the bar and its
 * gaps.
 */
#include "ui/main/splitter_geometry.h"

float SplitterGeometry::Clamp(float share) const {
    // The first pane's minimum is tested first, so it wins if the two minimums add up to more than
    // 1.
    if (share < firstPaneMinimum) return firstPaneMinimum;
    if (share > 1.0f - secondPaneMinimum) return 1.0f - secondPaneMinimum;
    return share;
}

int SplitterGeometry::Usable(int parentLength, int barLength) const {
    return parentLength - barLength - 2 * gap;
}

bool SplitterGeometry::Layout(int parentStart, int parentEnd, int barLength, float share,
                              SplitterSpans& spans) const {
    const int usable = Usable(parentEnd - parentStart, barLength);
    if (usable < 0) return false;
    spans.firstEnd = parentStart + static_cast<int>(static_cast<float>(usable) * share);
    // Measured back from the parent's end. For a parent 0 to 512, bar 6, gap 3 and share 0.25,
    // usable is 500: the first pane ends at 125, the bar starts at 128 and the second pane at 137.
    // Both casts truncate toward zero, so fractions can widen the second gap by a pixel.
    spans.secondStart = parentEnd + static_cast<int>((share - 1.0f) * static_cast<float>(usable));
    spans.barStart = spans.firstEnd + gap;
    return true;
}

float SplitterGeometry::Drag(int mouse, int grabOffset, int parentLength, int barLength,
                             float current) const {
    const int usable = Usable(parentLength, barLength);
    // A zero-size area has no share to give; the split stays where it was.
    if (usable <= 0) return current;
    const float t = static_cast<float>(usable);
    const int max = usable - static_cast<int>(secondPaneMinimum * t + 0.5f);
    const int snap = static_cast<int>(snapShare * t + 0.5f);
    const int min = static_cast<int>(firstPaneMinimum * t + 0.5f);
    int p = mouse - grabOffset - gap;
    // Snapping comes before the minimums, so a snapped end is still pulled back to the allowed
    // range. With usable 500, snapShare 0.05 and firstPaneMinimum 0.1, p = 15 snaps to 0, is
    // raised to 50 and gives share 0.1.
    if (p > usable - snap) p = usable;
    if (p < snap) p = 0;
    if (p < min) p = min;
    if (p > max) p = max;
    return static_cast<float>(p) / t;
}
