#include <panneau/panelgeometry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

using namespace Panneau;

using namespace PanelGeometry;

TEST(PanelGeometry, ExtentFollowsTheSizeRule)
{
    EXPECT_EQ(extent(5, 2), 16);
    EXPECT_EQ(extent(58, 4), 291);
    EXPECT_EQ(extent(7, 4), 36);
    EXPECT_EQ(extent(58, 2), 175);
    EXPECT_EQ(extent(7, 3), 29);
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
        EXPECT_EQ(isValidGrid(c.count, c.spot, 10001), c.valid) << c.count << " x " << c.spot;
}

TEST(PanelGeometry, SpotRectsLieBetweenGridLines)
{
    EXPECT_EQ(spotRect(1, 0, 2, 2), (TRect { 4, 1, 6, 3 }));
    EXPECT_EQ(spotRect(0, 0, 4, 4), (TRect { 1, 1, 5, 5 }));
    EXPECT_EQ(spotRect(57, 6, 4, 4), (TRect { 286, 31, 290, 35 }));
    EXPECT_EQ(gridLine(58, 4), 290);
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
        EXPECT_EQ(lastVisible(c.count, c.offset, c.dataSize), c.expected) << c.count << ", " << c.offset << ", " << c.dataSize;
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
        const Span span = dataSpan(c.lastVisible, c.offset, c.dataSize);
        if (c.last < c.first) {
            EXPECT_TRUE(span.isEmpty()) << c.offset << ", " << c.dataSize;
        } else {
            EXPECT_EQ(span.first, c.first) << c.offset << ", " << c.dataSize;
            EXPECT_EQ(span.last, c.last) << c.offset << ", " << c.dataSize;
        }
    }
}

TEST(PanelGeometry, SnappedCountIsTheTruncatedQuotient)
{
    EXPECT_EQ(snappedCount(300, 4), 60);
    EXPECT_EQ(snappedCount(294, 4), 58);
    EXPECT_EQ(snappedCount(295, 4), 59);
    EXPECT_EQ(snappedCount(3, 4), 0);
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
        EXPECT_EQ(spotAt(QPoint(c.x, c.y), 58, 7, 4, 4), c.spot) << c.name;
    // One spot row of 1-pixel spots: every other pixel is a grid line.
    EXPECT_EQ(spotAt(QPoint(3, 1), 5, 1, 1, 1), QPoint(1, 0));
    EXPECT_EQ(spotAt(QPoint(4, 1), 5, 1, 1, 1), std::nullopt);
}

// The grid in device pixels: at a whole scale the logical grid scaled; at
// any other it fills the whole device pixels of the panel's length, every
// line `line` wide and the spots differing by one device pixel at most,
// the wider ones spread evenly: any two runs of as many cells hold as many
// wider ones, give or take one.
TEST(PanelGeometry, DeviceAxisFillsThePanelAtEachScale)
{
    struct Case
    {
        int count, spot;
        double scale;
        int line;
    };
    const Case cases[] = {
        { 100, 4, 1, 1 },
        { 100, 4, 2, 2 },
        { 58, 4, 3, 3 },
        { 100, 4, 1.25, 1 },
        { 100, 4, 1.5, 1 },
        { 100, 4, 1.75, 1 },
        { 16, 4, 1.5, 1 },
        { 23, 4, 1.75, 1 },
        { 7, 1, 1.25, 1 },
        { 100, 4, 2.5, 2 },
        { 40, 2, 1.5, 1 },
        // 45 x 1.4 is a hair under 63 in binary.
        { 9, 44, 1.4, 1 },
        { 1, 1, 1.5, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " spots of " + std::to_string(c.spot) + " at " + std::to_string(c.scale));
        const DeviceAxis axis = deviceAxis(c.count, c.spot, c.scale);
        const int logical = int(extent(c.count, c.spot));
        EXPECT_EQ(axis.line, c.line);
        // Wherever the panel lies, it covers the grid's device pixels or
        // one more.
        for (int at = 0; at < 8; ++at) {
            const int covered = DeviceRect(QRect(at, 0, logical, 1), c.scale).width();
            EXPECT_TRUE(covered == axis.extent() || covered == axis.extent() + 1) << covered << " at " << at;
        }
        EXPECT_EQ(axis.lineAt(0), 0);
        int smallest = INT_MAX;
        int largest = 0;
        std::vector<int> wide;
        for (int k = 0; k < c.count; ++k) {
            const int size = axis.spotSize(k);
            ASSERT_EQ(axis.spotAt(k), axis.lineAt(k) + c.line) << k;
            ASSERT_EQ(axis.lineAt(k + 1), axis.spotAt(k) + size) << k;
            smallest = std::min(smallest, size);
            largest = std::max(largest, size);
            wide.push_back(size > axis.spot());
            if (isWholeScale(c.scale)) {
                ASSERT_EQ(axis.spotAt(k), DeviceRect(QRect(spotRect(k, 0, c.spot, c.spot).Left, 0, 1, 1), c.scale).left()) << k;
            }
        }
        EXPECT_GE(smallest, 1);
        EXPECT_EQ(smallest, axis.spot());
        EXPECT_LE(largest - smallest, 1);
        for (int length = 1; length < c.count; ++length) {
            int fewest = INT_MAX;
            int most = 0;
            for (int from = 0; from + length <= c.count; ++from) {
                const int n = int(std::count(wide.begin() + from, wide.begin() + from + length, 1));
                fewest = std::min(fewest, n);
                most = std::max(most, n);
            }
            ASSERT_LE(most - fewest, 1) << "runs of " << length;
        }
    }
    // A scale so small that a cell holds no spot pixel: one line and one
    // spot pixel a cell.
    const DeviceAxis tiny = deviceAxis(5, 1, 0.5);
    EXPECT_EQ(tiny.spotSize(2), 1);
    EXPECT_EQ(tiny.lineAt(3), 6);
}
