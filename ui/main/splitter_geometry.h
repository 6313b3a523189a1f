#pragma once
// The arithmetic of a splitter along one axis: where its two panes and its bar go for a share of
// the usable length, and which share a drag of the bar gives. The windowless splitter applies it to
// widths (panes side by side) or heights (one above the other).

struct SplitterSpans {
    int firstEnd = 0;     // the first pane runs from the parent's start to here
    int secondStart = 0;  // the second pane runs from here to the parent's end
    int barStart = 0;     // the bar keeps its own length from here
};

class SplitterGeometry {
public:
    float firstPaneMinimum = 0.0f;   // smallest share
    float secondPaneMinimum = 0.0f;  // the share never exceeds 1 minus this
    float snapShare = 0.0f;          // within this share of either end a drag jumps to the end
    int gap = 3;                     // pixels between each pane and the bar

    // The share held within the two minimums.
    float Clamp(float share) const;

    // The parent's length minus the bar and both gaps; negative when the parent is too small.
    int Usable(int parentLength, int barLength) const;

    // False (nothing to move) when the parent is shorter than the bar and both gaps.
    bool Layout(int parentStart, int parentEnd, int barLength, float share,
                SplitterSpans& spans) const;

    // The share for the mouse at `mouse` (parent coordinates) when the drag started `grabOffset`
    // into the bar. An area with no usable length keeps the current share.
    float Drag(int mouse, int grabOffset, int parentLength, int barLength, float current) const;
};
