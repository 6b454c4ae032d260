#include "window_fixture.h"

#include <gtest/gtest.h>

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
