#include "window_fixture.h"

#include <panneau/panelgeometry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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

// At any display scale, whole or not, the grid reaches the panel's far
// edges, every grid line is one device pixel per whole step of the scale
// and neighbouring spots differ by one device pixel at most: the cells lie
// on whole device pixels and share out what is left. Checked along one
// row and one column of device pixels through the spots, after a paint
// and after a scroll step drawn outside it; past the last line the window
// shows no more of the panel's grid.
TEST(PanelHiDpiAnyScale, TheGridFillsThePanelOnWholeDevicePixels)
{
    HostWindow host;
    const qreal scale = host.Widget()->devicePixelRatioF();
    auto* panel = new TPanneau(nullptr);
    panel->setParent(host.Widget());
    panel->SetColWidth(4);
    panel->SetRowHeight(3);
    panel->SetColCount(23);
    panel->SetRowCount(4);
    std::vector<std::uint8_t> data(23 * 4);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(i % 3 != 1);
    panel->SetData(data.data(), 23, 4);

    const PanelGeometry::DeviceAxis x = PanelGeometry::deviceAxis(23, 4, scale);
    const PanelGeometry::DeviceAxis y = PanelGeometry::deviceAxis(4, 3, scale);
    const int line = scale < 2 ? 1 : int(scale);
    // The cells' pixels along an axis: 'G' a line, the spot's byte as 'S'
    // or 'B' elsewhere; and the sizes of the spots between the lines.
    auto cells = [&](const PanelGeometry::DeviceAxis& axis, auto byte) {
        std::string pixels;
        for (int k = 0; k < axis.count; ++k) {
            pixels += std::string(std::size_t(axis.line), 'G');
            pixels += std::string(std::size_t(axis.spotSize(k)), byte(k) ? 'S' : 'B');
        }
        return pixels + std::string(std::size_t(axis.line), 'G');
    };
    auto spotSizes = [](const std::string& pixels) {
        std::vector<int> sizes;
        for (std::size_t at = 0; (at = pixels.find_first_not_of('G', at)) != std::string::npos;) {
            const std::size_t end = std::min(pixels.find('G', at), pixels.size());
            sizes.push_back(int(end - at));
            at = end;
        }
        return sizes;
    };
    // Two places, whose corners fall on different fractions of a device
    // pixel at each fractional scale.
    for (int pass = 0; pass < 4; ++pass) {
        SCOPED_TRACE((pass % 2 == 0 ? "painted" : "after a scroll step") + std::string(" at ") + (pass < 2 ? "3, 2" : "5, 3"));
        if (pass % 2 == 0)
            panel->SetBounds(pass < 2 ? 3 : 5, pass < 2 ? 2 : 3, panel->Width(), panel->Height());
        const QRect frame = DeviceRect(panel->geometry(), scale);
        host.Settle();
        const QImage screen = host.Screen();
        // Where the window put the panel's first device pixel: at a scale
        // such as 1.75 its logical position falls between two, and the
        // window's painter picks one. The first grid pixel from just before
        // the position tells.
        QPoint origin = frame.topLeft() - QPoint(1, 1);
        const QRgb grid = ColorToRgb(panel->GridColor()) & 0xFFFFFF;
        while ((screen.pixel(origin.x(), origin.y() + y.spotAt(0)) & 0xFFFFFF) != grid)
            origin.rx()++;
        while ((screen.pixel(origin.x() + x.spotAt(0), origin.y()) & 0xFFFFFF) != grid)
            origin.ry()++;
        const int spotRow = 2;
        const int spotCol = 7;
        const std::string across = PixelMap(screen, QRect(origin.x(), origin.y() + y.spotAt(spotRow), x.extent() + 1, 1), *panel).front();
        std::string down;
        for (const std::string& pixel : PixelMap(screen, QRect(origin.x() + x.spotAt(spotCol), origin.y(), 1, y.extent() + 1), *panel))
            down += pixel;
        // The pixel past the last line is the window's, not the panel's.
        EXPECT_NE(across.back(), 'G');
        EXPECT_NE(down.back(), 'G');
        EXPECT_EQ(across.substr(0, across.size() - 1), cells(x, [&](int k) { return data[std::size_t(spotRow * 23 + k)]; })) << "at scale " << scale;
        EXPECT_EQ(down.substr(0, down.size() - 1), cells(y, [&](int k) { return data[std::size_t(k * 23 + spotCol)]; })) << "at scale " << scale;
        // The last line ends within a device pixel of the panel's far
        // edges; lines are `line` wide, spots one apart at most.
        EXPECT_LE(std::abs(origin.x() + x.extent() - (frame.left() + frame.width())), 1);
        EXPECT_LE(std::abs(origin.y() + y.extent() - (frame.top() + frame.height())), 1);
        EXPECT_EQ(x.line, line);
        EXPECT_EQ(y.line, line);
        for (const std::string& pixels : { across, down }) {
            const std::vector<int> sizes = spotSizes(pixels.substr(0, pixels.size() - 1));
            for (std::size_t k = 1; k < sizes.size(); ++k)
                EXPECT_LE(std::abs(sizes[k] - sizes[k - 1]), 1) << k;
        }
        // The panel rotates the matrix it borrows: `data` itself.
        panel->ScrollData(TPanneau::ScrollLeft);
    }
}
