#include "ui_signboard.h"
#include "window_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Panneau;

// A form compiled by uic from a Designer file builds the panel with its
// parent and applies the stored properties through the panel's setters;
// colours stored as <color> go through the QColor setters and are drawn
// as stored.
TEST(UicForm, GeneratedCodeBuildsAndSetsUpThePanel)
{
    HostWindow host;
    Ui::Signboard form;
    form.setupUi(host.Widget());
    TPanneau* panel = form.panel;
    EXPECT_EQ(panel->parentWidget(), host.Widget());
    EXPECT_EQ(panel->ColCount(), 40);
    EXPECT_EQ(panel->RowCount(), 7);
    EXPECT_EQ(panel->ColWidth(), 3);
    EXPECT_EQ(panel->SpotColor(), clRed);
    EXPECT_EQ(panel->BackGroundColor(), clNavy);

    std::uint8_t dots[2] = { 1, 0 };
    panel->SetData(dots, 2, 1);
    host.Settle();  // the layout settles and the panel paints on the next turns of the event loop
    EXPECT_EQ(panel->DragMode(), dmAutomatic);
    EXPECT_EQ(panel->Cursor(), crHandPoint);
    EXPECT_EQ(QSize(panel->Width(), panel->Height()), QSize(161, 29));
    const QImage screen = host.Screen();
    const QPoint spot = panel->mapTo(host.Widget(), QPoint(1, 1));
    EXPECT_EQ(QColor(screen.pixel(spot)), QColor(Qt::red));
    EXPECT_EQ(QColor(screen.pixel(spot + QPoint(4, 0))), QColor(0, 0, 128));
}
