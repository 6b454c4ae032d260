// Drawing outside a paint on a real X server, where the screen shows only
// what the window's backing store has flushed to it.

#include "window_fixture.h"

#include <gtest/gtest.h>

using namespace Panneau;

namespace {

// A panel of one row of four spots in `host`, shown, with `data` (four
// bytes) bound.
TPanneau* OneRowPanel(HostWindow& host, std::uint8_t* data)
{
    auto* panel = new TPanneau(nullptr);
    panel->setParent(host.Widget());
    panel->SetColCount(4);
    panel->SetRowCount(1);
    panel->SetBounds(5, 5, panel->Width(), panel->Height());
    panel->SetData(data, 4, 1);
    host.Settle();
    return panel;
}

}

// A caller that scrolls several steps without returning to the event loop
// sees every step on the screen as soon as its drawing run ends.
TEST(DrawingSurfaceOnX11, EachRunShowsBeforeTheEventLoopTurns)
{
    HostWindow host;
    std::uint8_t data[] = { 1, 0, 0, 0 };
    TPanneau* panel = OneRowPanel(host, data);
    const std::string shown[] = { "GBBGSSGBBGBBG", "GBBGBBGSSGBBG", "GBBGBBGBBGSSG" };
    for (const std::string& expected : shown) {
        SCOPED_TRACE(expected);
        panel->ScrollData(1);
        // Grabbing reads the window back from the X server, without
        // running the event loop.
        const QImage screen = host.Screen();
        EXPECT_EQ(PixelMap(screen, QRect(panel->pos() + QPoint(0, 1), QSize(panel->Width(), 1)), *panel).front(), expected);
    }
}

namespace {

class CountingPanel : public TPanneau
{
public:
    CountingPanel() : TPanneau(nullptr) {}
    int Whole { 0 };
    int Parts { 0 };

protected:
    void Paint() override
    {
        ++Whole;
        TPanneau::Paint();
    }
    void PaintPart() override
    {
        ++Parts;
        TPanneau::PaintPart();
    }
};

}

// The X server's window keeps what the last paint left, though its store
// has an alpha channel: a step draws its spots alone over it, and the grid
// stays on the screen.
TEST(DrawingSurfaceOnX11, AStepDrawsItsSpotsOverTheKeptPicture)
{
    HostWindow host;
    std::uint8_t data[] = { 1, 0, 0, 0 };
    auto* panel = new CountingPanel();
    panel->setParent(host.Widget());
    panel->SetColCount(4);
    panel->SetRowCount(1);
    panel->SetBounds(5, 5, panel->Width(), panel->Height());
    panel->SetData(data, 4, 1);
    host.Settle();
    panel->Whole = 0;
    panel->Parts = 0;
    panel->ScrollData(1);
    panel->ScrollData(1);
    EXPECT_EQ(panel->Parts, 2);
    EXPECT_EQ(panel->Whole, 0);
    const QImage screen = host.Screen();
    EXPECT_EQ(PixelMap(screen, QRect(panel->pos() + QPoint(0, 1), QSize(panel->Width(), 1)), *panel).front(), "GBBGBBGSSGBBG");
    EXPECT_EQ(PixelMap(screen, QRect(panel->pos(), QSize(panel->Width(), 1)), *panel).front(), "GGGGGGGGGGGGG");
}
