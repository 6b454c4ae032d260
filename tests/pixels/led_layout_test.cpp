// Strands through a region: each case is the region's picture with the
// index of the LED under each spot (0-9, then a-z), first row on top.
#include <panneau/strandlayout.h>

#include <gtest/gtest.h>

#include <QStringList>

using namespace Panneau::Leds;

namespace {

struct LayoutCase
{
    const char* name;
    StartCorner start;
    StrandDirection direction;
    bool serpentine;
    QStringList picture;
};

// The region is 4 wide and 3 high. In TopLeftColumnsSerpentine the first column runs down as 0, 1,
// 2 and the second back up as 3, 4, 5, so the top row begins with 05.
const LayoutCase Cases[] = {
    { "TopLeftRows", StartCorner::TopLeft, StrandDirection::Rows, false, { "0123", "4567", "89ab" } },
    { "TopLeftRowsSerpentine", StartCorner::TopLeft, StrandDirection::Rows, true, { "0123", "7654", "89ab" } },
    // A WLED matrix wired from its bottom left corner, snaking upwards.
    { "BottomLeftRowsSerpentine", StartCorner::BottomLeft, StrandDirection::Rows, true, { "89ab", "7654", "0123" } },
    { "TopRightRows", StartCorner::TopRight, StrandDirection::Rows, false, { "3210", "7654", "ba98" } },
    { "BottomRightRows", StartCorner::BottomRight, StrandDirection::Rows, false, { "ba98", "7654", "3210" } },
    { "TopLeftColumns", StartCorner::TopLeft, StrandDirection::Columns, false, { "0369", "147a", "258b" } },
    { "TopLeftColumnsSerpentine", StartCorner::TopLeft, StrandDirection::Columns, true, { "056b", "147a", "2389" } },
    { "BottomRightColumnsSerpentine", StartCorner::BottomRight, StrandDirection::Columns, true, { "9832", "a741", "b650" } },
    { "TopRightColumns", StartCorner::TopRight, StrandDirection::Columns, false, { "9630", "a741", "b852" } },
};

class StrandLayoutTest : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(StrandLayoutTest, EachSpotHasItsLed)
{
    const LayoutCase& c = GetParam();
    // Away from the board's corner, so that the region's place counts.
    const QRect region(5, 2, 4, 3);
    // The index in the list is the LED's place on the strand, and the value is its spot in board
    // coordinates.
    const QList<QPoint> spots = strandSpots({ region, c.start, c.direction, c.serpentine });
    ASSERT_EQ(spots.size(), 12);
    QStringList picture(3, QString(4, QLatin1Char('.')));
    for (int led = 0; led < spots.size(); ++led) {
        // Taking off the region's corner turns 5,2 into 0,0. The bounds check has to come before
        // the picture is indexed, and it stops the test at the first stray spot.
        const QPoint p = spots[led] - region.topLeft();
        ASSERT_TRUE(QRect(0, 0, 4, 3).contains(p)) << led;
        ASSERT_EQ(picture[p.y()][p.x()], QLatin1Char('.')) << "two LEDs under one spot";
        // Base 36 gives a single character for each LED up to 35: 10 is a, 11 is b.
        picture[p.y()][p.x()] = QString::number(led, 36)[0];
    }
    EXPECT_EQ(picture, c.picture) << picture.join(QLatin1Char('/')).toStdString();
}

// The case's name becomes part of the test's name, so it must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Layouts, StrandLayoutTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// A width of 0 is enough to make a region empty, even with a height of 5.
TEST(StrandLayout, AnEmptyRegionHasNoLeds)
{
    EXPECT_TRUE(strandSpots({ QRect(), StartCorner::TopLeft, StrandDirection::Rows, true }).isEmpty());
    EXPECT_TRUE(strandSpots({ QRect(3, 3, 0, 5), StartCorner::BottomRight, StrandDirection::Columns, false }).isEmpty());
}

}
