#include "ui_signboard.h"
#include "window_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

// A form compiled by uic from a Designer file builds the panel with its
// parent and applies the stored properties through the panel's setters.
TEST(UicForm, GeneratedCodeBuildsAndSetsUpThePanel)
{
    QWidget window;
    Ui::Signboard form;
    form.setupUi(&window);
    TPanneau* panel = form.panel;
    EXPECT_EQ(panel->parentWidget(), &window);
    EXPECT_EQ(panel->ColCount(), 40);
    EXPECT_EQ(panel->RowCount(), 7);
    EXPECT_EQ(panel->ColWidth(), 3);
    EXPECT_EQ(panel->SpotColor(), clRed);
    EXPECT_EQ(panel->DragMode(), dmAutomatic);
    EXPECT_EQ(panel->Cursor(), crHandPoint);
    window.show();
    QTest::qWait(30);  // the layout settles on the next turns of the event loop
    EXPECT_EQ(QSize(panel->Width(), panel->Height()), QSize(161, 29));
}
