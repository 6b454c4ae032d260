// The live preview's frames as the page reads them (board/page/liveframe.h):
// the header, the colours as the board draws them now, the spots' values.

#include <page/liveframe.h>

#include <panneau/panelrenderer.h>
#include <panneau/valuecolors.h>

#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace Panneau;

namespace {

struct TFrame
{
    int Cols, Rows, SpotWidth, SpotHeight, Shape, Flags, Colours;
    std::array<int, 3> Background, Grid;
    std::vector<std::array<int, 3>> Palette;
    std::vector<int> Values;
};

TFrame Decode(const QByteArray& bytes)
{
    const auto u8 = [&](int at) { return int(quint8(bytes[at])); };
    const auto rgb = [&](int at) { return std::array<int, 3> { u8(at), u8(at + 1), u8(at + 2) }; };
    TFrame frame {};
    EXPECT_EQ(bytes[0], 'P');
    EXPECT_EQ(bytes[1], LiveFrame::Version);
    frame.Cols = qFromLittleEndian<quint16>(bytes.constData() + 2);
    frame.Rows = qFromLittleEndian<quint16>(bytes.constData() + 4);
    frame.SpotWidth = u8(6);
    frame.SpotHeight = u8(7);
    frame.Shape = u8(8);
    frame.Flags = u8(9);
    frame.Colours = qFromLittleEndian<quint16>(bytes.constData() + 10);
    frame.Background = rgb(12);
    frame.Grid = rgb(15);
    for (int k = 0; k < frame.Colours; ++k)
        frame.Palette.push_back(rgb(LiveFrame::HeaderSize + 3 * k));
    const int valuesAt = LiveFrame::HeaderSize + 3 * frame.Colours;
    EXPECT_EQ(bytes.size(), valuesAt + frame.Cols * frame.Rows);
    for (qsizetype i = valuesAt; i < bytes.size(); ++i)
        frame.Values.push_back(u8(int(i)));
    return frame;
}

TPanelView View(const std::vector<std::uint8_t>& data, int dataWidth, int dataHeight, int cols, int rows)
{
    TPanelView view;
    view.ColCount = cols;
    view.RowCount = rows;
    view.ColWidth = 5;
    view.RowHeight = 7;
    view.Data = data.data();
    view.DataWidth = dataWidth;
    view.DataHeight = dataHeight;
    view.LastVisibleCol = cols - 1;
    view.LastVisibleRow = rows - 1;
    view.BackGroundColor = RGBToColor(1, 2, 3);
    view.GridColor = RGBToColor(40, 50, 60);
    view.SpotColor = RGBToColor(200, 100, 0);
    return view;
}

}

TEST(BoardFrame, TwoColoursAtFullBrightnessSendTwo)
{
    const std::vector<std::uint8_t> data { 0, 1, 0, 1, 1, 0 };
    TPanelView view = View(data, 3, 2, 3, 2);
    view.Shape = Round;
    view.Glow = true;
    const TFrame frame = Decode(LiveFrame::encode(view));
    EXPECT_EQ(frame.Cols, 3);
    EXPECT_EQ(frame.Rows, 2);
    EXPECT_EQ(frame.SpotWidth, 5);
    EXPECT_EQ(frame.SpotHeight, 7);
    EXPECT_EQ(frame.Shape, 1);
    EXPECT_EQ(frame.Flags, 1);
    EXPECT_EQ(frame.Background, (std::array<int, 3> { 1, 2, 3 }));
    EXPECT_EQ(frame.Grid, (std::array<int, 3> { 40, 50, 60 }));
    // No unlit colour of its own: unlit spots show the background.
    ASSERT_EQ(frame.Colours, 2);
    EXPECT_EQ(frame.Palette[0], frame.Background);
    EXPECT_EQ(frame.Palette[1], (std::array<int, 3> { 200, 100, 0 }));
    EXPECT_EQ(frame.Values, (std::vector<int> { 0, 1, 0, 1, 1, 0 }));
}

// Value colours, an unlit colour and the brightness, as the renderer
// draws them: the brightness dims lit spots and the unlit colour, never
// the background or the grid; a value without a colour shows the spot
// colour. The colours run to the largest value shown.
TEST(BoardFrame, ColoursAreTheDrawnOnes)
{
    const std::vector<std::uint8_t> data { 0, 1, 3, 4 };
    TPanelView view = View(data, 4, 1, 4, 1);
    TValueColors colours;
    colours.Set(3, RGBToColor(0, 255, 0));
    colours.Set(9, RGBToColor(255, 255, 255));
    view.ValueColors = &colours;
    view.UnlitColor = RGBToColor(100, 50, 0);
    view.Brightness = 50;
    const TFrame frame = Decode(LiveFrame::encode(view));
    ASSERT_EQ(frame.Colours, 5);
    EXPECT_EQ(frame.Background, (std::array<int, 3> { 1, 2, 3 }));
    EXPECT_EQ(frame.Palette[0], (std::array<int, 3> { 50, 25, 0 }));
    EXPECT_EQ(frame.Palette[1], (std::array<int, 3> { 100, 50, 0 }));
    EXPECT_EQ(frame.Palette[3], (std::array<int, 3> { 0, 128, 0 }));
    EXPECT_EQ(frame.Palette[4], frame.Palette[1]);
    EXPECT_EQ(frame.Values, (std::vector<int> { 0, 1, 3, 4 }));
}

// The data window as the renderer reads it: offsets into the matrix, and
// spots whose byte lies outside it shown as the background (value 0);
// no matrix at all, a blank board.
TEST(BoardFrame, SpotsOutsideTheMatrixAreBlank)
{
    const std::vector<std::uint8_t> data { 1, 2, 3, 4, 5, 6 };
    TPanelView view = View(data, 3, 2, 3, 2);
    view.OffsetX = 1;
    view.OffsetY = -1;
    EXPECT_EQ(Decode(LiveFrame::encode(view)).Values, (std::vector<int> { 0, 0, 0, 2, 3, 0 }));
    view.OffsetX = -2;
    view.OffsetY = 1;
    EXPECT_EQ(Decode(LiveFrame::encode(view)).Values, (std::vector<int> { 0, 0, 4, 0, 0, 0 }));
    view.Data = nullptr;
    const TFrame blank = Decode(LiveFrame::encode(view));
    EXPECT_EQ(blank.Colours, 2);
    EXPECT_EQ(blank.Values, (std::vector<int>(6, 0)));
}
