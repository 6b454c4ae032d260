#include "window_fixture.h"

#include <panneau/panelgeometry.h>


#include <gtest/gtest.h>

using namespace Panneau;

// Run with a device pixel ratio of 2: every logical pixel must become a
// sharp 2 x 2 block, so grid lines stay two device pixels wide everywhere.
TEST(PanelHiDpi, EachPixelBecomesAnEvenBlock)
{
    HostWindow host;
    ASSERT_EQ(host.Widget()->devicePixelRatioF(), 2.0);
    auto* panel = new TPanneau(nullptr);
    panel->setParent(host.Widget());
    panel->SetBounds(3, 2, 16, 16);
    panel->SetColCount(3);
    panel->SetRowCount(2);
    std::uint8_t data[] = { 1, 0, 1, 0, 1, 0 };
    panel->SetData(data, 3, 2);
    host.Settle();
    const QImage screen = host.Screen();
    // The grab holds device pixels; the panel's area lies near its top left.
    ASSERT_EQ(screen.devicePixelRatio(), 2.0);
    const std::vector<std::string> logical = {
        "GGGGGGGGGG", "GSSGBBGSSG", "GSSGBBGSSG", "GGGGGGGGGG", "GBBGSSGBBG", "GBBGSSGBBG", "GGGGGGGGGG",
    };
    std::vector<std::string> expected;
    for (const std::string& row : logical) {
        std::string doubled;
        for (char pixel : row)
            doubled += std::string(2, pixel);
        expected.push_back(doubled);
        expected.push_back(doubled);
    }
    EXPECT_EQ(PixelMap(screen, QRect(6, 4, 20, 14), *panel), expected);

    // Spots drawn outside a paint land on the same device pixels.
    for (std::uint8_t& byte : data)
        byte = byte ? 0 : 1;
    panel->ScrollData(4);
    host.Settle();
    const std::vector<std::string> rows = PixelMap(host.Screen(), QRect(6, 4, 20, 14), *panel);
    EXPECT_EQ(rows[2], "GGBBBBGGSSSSGGBBBBGG");
    EXPECT_EQ(rows[3], "GGBBBBGGSSSSGGBBBBGG");
}

// At any display scale, whole or not, every grid line is equally many
// device pixels thick and every spot equally many wide, across the whole
// board: the cells lie on whole device pixels. Checked along one row and
// one column of device pixels through the spots, after a paint and after
// a scroll step drawn outside it.
TEST(PanelHiDpiAnyScale, EveryLineAndEverySpotKeepTheirDevicePixels)
{
    HostWindow host;
    const qreal scale = host.Widget()->devicePixelRatioF();
    auto* panel = new TPanneau(nullptr);
    panel->setParent(host.Widget());
    panel->SetColWidth(4);
    panel->SetRowHeight(3);
    panel->SetColCount(23);
    panel->SetRowCount(4);
    panel->SetBounds(3, 2, panel->Width(), panel->Height());
    std::vector<std::uint8_t> data(23 * 4);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(i % 3 != 1);
    panel->SetData(data.data(), 23, 4);

    const PanelGeometry::DeviceAxis x = PanelGeometry::DeviceCells(4, scale);
    const PanelGeometry::DeviceAxis y = PanelGeometry::DeviceCells(3, scale);
    // The cells' pixels along each axis: 'G' a line, the spot's byte as
    // 'S' or 'B' elsewhere.
    auto expectedRow = [&](int row) {
        std::string pixels;
        for (int d = 0; d < x.Extent(23); ++d)
            pixels += d % x.Pitch < x.Line ? 'G' : data[std::size_t(row * 23 + d / x.Pitch)] ? 'S' : 'B';
        return pixels;
    };
    auto expectedCol = [&](int col) {
        std::string pixels;
        for (int d = 0; d < y.Extent(4); ++d)
            pixels += d % y.Pitch < y.Line ? 'G' : data[std::size_t((d / y.Pitch) * 23 + col)] ? 'S' : 'B';
        return pixels;
    };
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "painted" : "after a scroll step");
        host.Settle();
        const QImage screen = host.Screen();
        // Where the window put the panel's first device pixel: at a scale
        // such as 1.75 its logical position falls between two, and the
        // window's painter picks one. The first grid pixel from just before
        // the position tells.
        QPoint origin = DeviceRect(panel->geometry(), scale).topLeft() - QPoint(1, 1);
        const QRgb grid = ColorToRgb(panel->GridColor()) & 0xFFFFFF;
        while ((screen.pixel(origin.x(), origin.y() + y.SpotAt(0)) & 0xFFFFFF) != grid)
            origin.rx()++;
        while ((screen.pixel(origin.x() + x.SpotAt(0), origin.y()) & 0xFFFFFF) != grid)
            origin.ry()++;
        const int spotRow = 2;
        const int spotCol = 7;
        const std::vector<std::string> across = PixelMap(screen, QRect(origin.x(), origin.y() + y.SpotAt(spotRow), x.Extent(23), 1), *panel);
        EXPECT_EQ(across.front(), expectedRow(spotRow)) << "at scale " << scale;
        std::string down;
        for (const std::string& pixel : PixelMap(screen, QRect(origin.x() + x.SpotAt(spotCol), origin.y(), 1, y.Extent(4)), *panel))
            down += pixel;
        EXPECT_EQ(down, expectedCol(spotCol)) << "at scale " << scale;
        // The panel rotates the matrix it borrows: `data` itself.
        panel->ScrollData(TPanneau::ScrollLeft);
    }
}
