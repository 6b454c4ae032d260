#include <panneau/exceptions.h>
#include "window_fixture.h"

#include <gtest/gtest.h>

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
