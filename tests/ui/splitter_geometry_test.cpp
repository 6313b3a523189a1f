/*
 * Checks the pure arithmetic of a splitter, with no windows involved. Positions are shares of the
 * usable length, which is the area less the bar and a gap on either side of it. Layout turns a
 * share into pixel edges, and Drag turns a pointer position back into a share.
 */
#include "ui/main/splitter_geometry.h"

#include <gtest/gtest.h>

namespace {

// The values both splitter areas of the main window use.
SplitterGeometry MainAreaSplitter() {
    SplitterGeometry g;
    g.firstPaneMinimum = 0.6f;
    g.secondPaneMinimum = 0.1f;
    g.snapShare = 0.1f;
    g.gap = 0;
    return g;
}

TEST(SplitterGeometryTest, StoredPositionsAreClamped) {
    const SplitterGeometry g = MainAreaSplitter();
    EXPECT_FLOAT_EQ(g.Clamp(0.2f), 0.6f);
    // The upper limit comes from the second pane: 1 - 0.1 = 0.9.
    EXPECT_FLOAT_EQ(g.Clamp(0.95f), 0.9f);
    EXPECT_FLOAT_EQ(g.Clamp(0.7f), 0.7f);
}

TEST(SplitterGeometryTest, LayoutPlacesPanesAndBar) {
    const SplitterGeometry g = MainAreaSplitter();
    SplitterSpans spans;
    ASSERT_TRUE(g.Layout(0, 1000, 7, 0.7f, spans));
    EXPECT_EQ(spans.firstEnd, 695);
    EXPECT_EQ(spans.barStart, 695);
    EXPECT_EQ(spans.secondStart, 703);

    SplitterGeometry gapped = g;
    gapped.gap = 3;
    // Layout takes the share as given, even below the minimum of 0.6: 10 + 45 = 55, then gap 3,
    // bar 4 and gap 3 lead to 65.
    ASSERT_TRUE(gapped.Layout(10, 110, 4, 0.5f, spans));  // usable 90
    EXPECT_EQ(spans.firstEnd, 55);
    EXPECT_EQ(spans.barStart, 58);
    EXPECT_EQ(spans.secondStart, 65);

    EXPECT_FALSE(gapped.Layout(0, 9, 4, 0.5f, spans));  // narrower than bar and gaps
}

TEST(SplitterGeometryTest, DragStopsAtTheMinimumsAndSnapsNearTheEnds) {
    const SplitterGeometry g = MainAreaSplitter();
    // usable 993: the first pane keeps between 596 and 894 pixels.
    EXPECT_FLOAT_EQ(g.Drag(0, 0, 1000, 7, 0.7f), 596.0f / 993.0f);
    EXPECT_FLOAT_EQ(g.Drag(-500, 3, 1000, 7, 0.7f), 596.0f / 993.0f);
    EXPECT_FLOAT_EQ(g.Drag(1000, 0, 1000, 7, 0.7f), 894.0f / 993.0f);
    // The grab offset inside the bar is taken off: 750 - 2 = 748, which lies between the limits.
    EXPECT_FLOAT_EQ(g.Drag(750, 2, 1000, 7, 0.7f), 748.0f / 993.0f);
}

TEST(SplitterGeometryTest, AZeroSizeAreaKeepsThePosition) {
    const SplitterGeometry g = MainAreaSplitter();
    // 7 - 7 leaves nothing to divide by, so the old share comes back.
    EXPECT_FLOAT_EQ(g.Drag(5, 0, 7, 7, 0.7f), 0.7f);
    EXPECT_FLOAT_EQ(g.Drag(5, 0, 0, 7, 0.65f), 0.65f);
}

}  // namespace
