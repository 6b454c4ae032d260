#include "window_fixture.h"

#include <gtest/gtest.h>

TEST(PanelPaint, WorkedExamplePixelForPixel)
{
    HostWindow host;
    auto* panel = new TPanneau(nullptr);
    panel->setParent(host.Widget());
    panel->SetLeft(7);
    panel->SetTop(5);
    panel->SetColCount(3);
    panel->SetRowCount(2);
    std::uint8_t data[] = { 1, 0, 1, 0, 1, 0 };
    panel->SetData(data, 3, 2);
    host.Settle();
    const std::vector<std::string> expected = {
        "GGGGGGGGGG",
        "GSSGBBGSSG",
        "GSSGBBGSSG",
        "GGGGGGGGGG",
        "GBBGSSGBBG",
        "GBBGSSGBBG",
        "GGGGGGGGGG",
    };
    EXPECT_EQ(PixelMap(host.Screen(), QRect(7, 5, 10, 7), *panel), expected);
}
