#include "panelgeometry.h"
#include <gtest/gtest.h>
TEST(PanelGeometry, Placeholder) { EXPECT_EQ(PanelGeometry::Extent(58, 4), 291); }
