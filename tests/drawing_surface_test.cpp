#include <panneau/exceptions.h>
#include <panneau/graphiccontrol.h>
#include "window_fixture.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Panneau;

// Drawing outside a paint takes a surface from the window the control sits
// in, and is presented there later. A control taken out of that window
// before then has no surface any more, as if it had never had one.
TEST(DrawingSurface, LeavingTheWindowEndsDrawingOutsideAPaint)
{
    HostWindow host;
    auto* panel = new TPanneau(nullptr);
    panel->setParent(host.Widget());
    std::uint8_t data[] = { 1, 0, 0, 1 };
    panel->SetData(data, 2, 2);
    host.Settle();
    ASSERT_NO_THROW(panel->ScrollData(4));

    panel->setParent(nullptr);
    EXPECT_THROW(panel->ScrollData(4), EInvalidOperation);
    delete panel;
}

namespace {

constexpr QRgb HostBackground = 0x123456;

// A control that paints nothing, so that the host shows through wherever
// it has not drawn outside a paint.
class Stamp : public TGraphicControl
{
public:
    using TGraphicControl::TGraphicControl;
    void Fill(const QRect& r, TColor color)
    {
        Canvas()->Brush()->SetColor(color);
        Canvas()->FillRect(TRect::FromQRect(r));
    }

protected:
    void Paint() override {}
};

// The colour shown at a logical point of the window, whatever the device
// pixel ratio (this file also runs at 2).
QRgb Shown(const QImage& screen, QPoint logical)
{
    return screen.pixel(logical * screen.devicePixelRatio()) & 0xFFFFFF;
}

}

// Pixels a run leaves alone between those it fills keep what the host
// painted there, also where the layer draws on a surface of its own and
// copies it to the window.
TEST(DrawingSurface, PixelsARunSkipsShowTheHostBeneath)
{
    HostWindow host;
    auto* stamp = new Stamp(nullptr);
    stamp->setParent(host.Widget());
    stamp->setGeometry(10, 10, 30, 10);
    host.Settle();
    stamp->Fill(QRect(0, 0, 5, 10), RGBToColor(255, 0, 0));
    stamp->Fill(QRect(25, 0, 5, 10), RGBToColor(0, 0, 255));
    stamp->PresentDrawing();
    host.Settle();
    const QImage screen = host.Screen();
    EXPECT_EQ(Shown(screen, { 12, 15 }), 0xFF0000u);
    EXPECT_EQ(Shown(screen, { 37, 15 }), 0x0000FFu);
    EXPECT_EQ(Shown(screen, { 20, 15 }), HostBackground);
}

// Drawing outside a paint keeps to where the control shows in its window,
// through changes to the window between one run and the next.
TEST(DrawingSurface, RunsFollowChangesAroundTheControl)
{
    struct Case
    {
        const char* name;
        std::function<void(QWidget& window, Stamp& stamp)> change;
        QPoint covered;
    };
    const Case cases[] = {
        { "a sibling raised over part of it",
            [](QWidget& window, Stamp&) {
                auto* cover = new QWidget(&window);
                cover->setAutoFillBackground(true);
                QPalette palette = cover->palette();
                palette.setColor(QPalette::Window, QColor(0xAB, 0xCD, 0xEF));
                cover->setPalette(palette);
                cover->setGeometry(30, 0, 50, 50);
                cover->show();
                cover->raise();
            },
            QPoint(35, 15) },
        { "the window resized", [](QWidget& window, Stamp&) { window.resize(300, 150); }, QPoint() },
        { "the control moved", [](QWidget&, Stamp& stamp) { stamp.move(60, 40); }, QPoint() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostWindow host;
        auto* stamp = new Stamp(nullptr);
        stamp->setParent(host.Widget());
        stamp->setGeometry(10, 10, 40, 10);
        host.Settle();
        stamp->Fill(stamp->rect(), RGBToColor(255, 0, 0));
        stamp->PresentDrawing();
        const QPoint before = stamp->pos();
        c.change(*host.Widget(), *stamp);
        host.Settle();
        stamp->Fill(stamp->rect(), RGBToColor(0, 255, 0));
        stamp->PresentDrawing();
        host.Settle();
        const QImage screen = host.Screen();
        const QPoint inside = stamp->pos() + QPoint(2, 5);
        EXPECT_EQ(Shown(screen, inside), 0x00FF00u);
        if (!c.covered.isNull()) {
            EXPECT_EQ(Shown(screen, c.covered), 0xABCDEFu);
        }
        if (stamp->pos() != before) {
            EXPECT_EQ(Shown(screen, before + QPoint(2, 5)), HostBackground);
        }
    }
}
