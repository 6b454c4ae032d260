/*
 * Asks a TControl inside a parent for bounds at the limits of int and compares the geometry it
 * takes with a worked-out rectangle. The list at the end feeds the one test body, and each Name
 * becomes part of a test's name, so it must be unique and hold only letters, digits and
 * underscores.
 */
#include <panneau/control.h>

#include <QWidget>
#include <climits>
#include <gtest/gtest.h>

using namespace Panneau;

namespace {

struct BoundsCase
{
    const char* Name;
    int Left, Top, Width, Height;
    QRect Expected;
};

class ControlBounds : public ::testing::TestWithParam<BoundsCase> {};

// Any position and size can be asked for; the control takes the nearest
// rectangle that a widget can have and whose edges QRect can compute
// without overflow.
TEST_P(ControlBounds, EdgesStayInRange)
{
    const BoundsCase& c = GetParam();
    QWidget parent;
    TControl control(nullptr);
    control.SetParent(&parent);
    control.SetBounds(c.Left, c.Top, c.Width, c.Height);
    const QRect g = control.geometry();
    EXPECT_EQ(g, c.Expected);
    // The sum is made in 64 bits, since in int it could wrap just as the edge under test might.
    EXPECT_EQ(qint64(g.left()) + g.width() - 1, g.right());
    EXPECT_EQ(qint64(g.top()) + g.height() - 1, g.bottom());
}

// A left of INT_MAX - 16 and a width of 16 put the right edge at INT_MAX - 1. An empty rectangle's
// right edge is left - 1, so the lowest left is INT_MIN + 1.
INSTANTIATE_TEST_SUITE_P(Extremes, ControlBounds, ::testing::Values(
    BoundsCase { "LeftAtMaximum", INT_MAX, 9, 16, 16, QRect(INT_MAX - 16, 9, 16, 16) },
    BoundsCase { "TopAtMaximum", 11, INT_MAX, 16, 16, QRect(11, INT_MAX - 16, 16, 16) },
    BoundsCase { "WidthAtMaximum", 11, 9, INT_MAX, 16, QRect(11, 9, QWIDGETSIZE_MAX, 16) },
    BoundsCase { "HeightAtMaximum", 11, 9, 16, INT_MAX, QRect(11, 9, 16, QWIDGETSIZE_MAX) },
    BoundsCase { "EmptyAtMinimum", INT_MIN, INT_MIN, 0, 0, QRect(INT_MIN + 1, INT_MIN + 1, 0, 0) },
    BoundsCase { "Ordinary", 11, 9, 291, 36, QRect(11, 9, 291, 36) }),
    [](const auto& info) { return std::string(info.param.Name); });

}
