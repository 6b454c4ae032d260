#include <panneau/panelgeometry.h>

#include <gtest/gtest.h>

using namespace Panneau;

using namespace PanelGeometry;

TEST(PanelGeometry, ExtentFollowsTheSizeRule)
{
    EXPECT_EQ(Extent(5, 2), 16);
    EXPECT_EQ(Extent(58, 4), 291);
    EXPECT_EQ(Extent(7, 4), 36);
    EXPECT_EQ(Extent(58, 2), 175);
    EXPECT_EQ(Extent(7, 3), 29);
}

TEST(PanelGeometry, GridIsValidOnlyWithinTheLimit)
{
    struct Case { std::int64_t count, spot; bool valid; };
    const Case cases[] = {
        { 1, 1, true }, { 0, 4, false }, { -3, 4, false }, { 58, 0, false }, { 58, -1, false },
        { 100, 99, true },  // extent 10001, exactly the limit
        { 100, 100, false },
        { INT32_MAX, INT32_MAX, false },  // would overflow 32-bit arithmetic
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidGrid(c.count, c.spot, 10001), c.valid) << c.count << " x " << c.spot;
}

TEST(PanelGeometry, SpotRectsLieBetweenGridLines)
{
    EXPECT_EQ(SpotRect(1, 0, 2, 2), (TRect { 4, 1, 6, 3 }));
    EXPECT_EQ(SpotRect(0, 0, 4, 4), (TRect { 1, 1, 5, 5 }));
    EXPECT_EQ(SpotRect(57, 6, 4, 4), (TRect { 286, 31, 290, 35 }));
    EXPECT_EQ(GridLine(58, 4), 290);
}

TEST(PanelGeometry, LastVisibleTakesTheSmallerOfWindowAndData)
{
    struct Case { std::int32_t count, offset, dataSize, expected; };
    const Case cases[] = {
        { 58, 0, 204, 57 }, { 7, 0, 7, 6 }, { 58, 0, 10, 9 }, { 58, 2, 204, 55 },
        { 58, 0, 0, -1 }, { 58, 0, -5, -6 },
        { 58, INT32_MIN, 204, 203 },  // 58 - INT32_MIN does not fit 32 bits
        { 58, 0, INT32_MIN, INT32_MIN },  // clamped instead of overflowing
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastVisible(c.count, c.offset, c.dataSize), c.expected) << c.count << ", " << c.offset << ", " << c.dataSize;
}

TEST(PanelGeometry, DataSpanKeepsEverySpotInsideTheMatrix)
{
    struct Case { std::int32_t lastVisible, offset, dataSize, first, last; };
    const Case cases[] = {
        { 57, 0, 204, 0, 57 },
        { 55, 2, 204, 0, 55 },
        { 57, 2, 10, 0, 7 },  // a narrow matrix: the window would run past its row
        { 57, -3, 204, 3, 57 },  // negative offset: the first spots lie before column 0
        { 57, 300, 204, 0, -1 },
        { 57, INT32_MIN, 204, 0, -1 },
        { 57, 0, 0, 0, -1 },
    };
    for (const Case& c : cases) {
        const Span span = DataSpan(c.lastVisible, c.offset, c.dataSize);
        if (c.last < c.first) {
            EXPECT_TRUE(span.IsEmpty()) << c.offset << ", " << c.dataSize;
        } else {
            EXPECT_EQ(span.First, c.first) << c.offset << ", " << c.dataSize;
            EXPECT_EQ(span.Last, c.last) << c.offset << ", " << c.dataSize;
        }
    }
}

TEST(PanelGeometry, SnappedCountIsTheTruncatedQuotient)
{
    EXPECT_EQ(SnappedCount(300, 4), 60);
    EXPECT_EQ(SnappedCount(294, 4), 58);
    EXPECT_EQ(SnappedCount(295, 4), 59);
    EXPECT_EQ(SnappedCount(3, 4), 0);
}

TEST(PanelGeometry, SpotAtFindsTheSpotUnderAPixel)
{
    // The demo's grid: 58 x 7 spots of 4 x 4 pixels, 291 x 36 pixels.
    struct Case { const char* name; int x, y; std::optional<QPoint> spot; };
    const Case cases[] = {
        { "first spot, first pixel", 1, 1, QPoint(0, 0) },
        { "first spot, last pixel", 4, 4, QPoint(0, 0) },
        { "second column", 6, 3, QPoint(1, 0) },
        { "last spot", 289, 34, QPoint(57, 6) },
        { "outer left grid line", 0, 3, std::nullopt },
        { "outer top grid line", 3, 0, std::nullopt },
        { "line between columns 0 and 1", 5, 3, std::nullopt },
        { "line between rows 2 and 3", 8, 15, std::nullopt },
        { "outer right grid line", 290, 3, std::nullopt },
        { "outer bottom grid line", 3, 35, std::nullopt },
        { "right of the grid (panel not yet snapped)", 292, 3, std::nullopt },
        { "below the grid", 3, 37, std::nullopt },
        { "left of the panel", -1, 3, std::nullopt },
        { "above the panel", 3, -4, std::nullopt },
        { "far outside", INT32_MAX, INT32_MIN, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpotAt(QPoint(c.x, c.y), 58, 7, 4, 4), c.spot) << c.name;
    // One spot row of 1-pixel spots: every other pixel is a grid line.
    EXPECT_EQ(SpotAt(QPoint(3, 1), 5, 1, 1, 1), QPoint(1, 0));
    EXPECT_EQ(SpotAt(QPoint(4, 1), 5, 1, 1, 1), std::nullopt);
}

// The grid in device pixels: at a whole scale the logical grid scaled, at
// a fractional one whole device pixels rounded down, never a spot of none.
TEST(PanelGeometry, DeviceCellsAtEachScale)
{
    struct Case
    {
        int spot;
        double scale;
        int pitch, line;
    };
    const Case cases[] = {
        { 4, 1, 5, 1 },
        { 4, 2, 10, 2 },
        { 4, 3, 15, 3 },
        { 4, 1.25, 6, 1 },
        { 4, 1.5, 7, 1 },
        { 4, 1.75, 8, 1 },
        { 4, 2.5, 12, 2 },
        { 2, 1.5, 4, 1 },
        // 45 x 1.4 is a hair under 63 in binary: 63 all the same.
        { 44, 1.4, 63, 1 },
        { 1, 0.5, 2, 1 },
    };
    for (const Case& c : cases) {
        const DeviceAxis axis = DeviceCells(c.spot, c.scale);
        EXPECT_EQ(axis.Pitch, c.pitch) << c.spot << " at " << c.scale;
        EXPECT_EQ(axis.Line, c.line) << c.spot << " at " << c.scale;
        // Whole scales give the logical grid's device pixels exactly.
        if (IsWholeScale(c.scale)) {
            EXPECT_EQ(axis.SpotAt(3), DeviceRect(QRect(SpotRect(3, 0, c.spot, c.spot).Left, 0, 1, 1), c.scale).left());
        }
    }
}
