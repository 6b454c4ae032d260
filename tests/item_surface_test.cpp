#include "itemsurface_p.h"

#include <panneau/panelrenderer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using namespace Panneau;

namespace {

// A 4 x 1 panel of 2 x 2 spots over a matrix that the tests rewrite.
class ItemSurface : public ::testing::Test
{
protected:
    ItemSurface()
    {
        view.ColCount = 4;
        view.RowCount = 1;
        view.Data = bytes.data();
        view.DataWidth = 4;
        view.DataHeight = 1;
        view.LastVisibleCol = 3;
        view.LastVisibleRow = 0;
        surface.SetSize(QSize(13, 4), 1);
    }
    // The whole picture as a fresh paint makes it.
    QImage Expected() const
    {
        TItemSurface fresh;
        fresh.SetSize(QSize(13, 4), 1);
        fresh.Paint(view);
        return *fresh.Latest();
    }

    std::vector<std::uint8_t> bytes { 1, 0, 0, 0 };
    TPanelView view;
    TItemSurface surface;
};

}

TEST_F(ItemSurface, DrawsOnTheSharedImageWhenTheSceneGraphReadsItOnTheSameThread)
{
    surface.Paint(view);
    const std::shared_ptr<const QImage> shown = surface.Share(false);
    bytes = { 0, 1, 0, 0 };
    surface.DrawSpots(view);
    EXPECT_EQ(surface.Latest(), shown.get());
    EXPECT_EQ(*shown, Expected());
}

TEST_F(ItemSurface, LeavesAnImageSetApartAloneAndKeepsBothWhole)
{
    surface.Paint(view);
    const std::shared_ptr<const QImage> first = surface.Share(true);
    const QImage firstPicture = first->copy();

    // Steps while the first image is set apart go to the second one, which
    // gets the whole picture, not the spots alone.
    bytes = { 0, 1, 0, 0 };
    surface.DrawSpots(view);
    bytes = { 0, 0, 1, 0 };
    surface.DrawSpots(view);
    EXPECT_NE(surface.Latest(), first.get());
    EXPECT_EQ(*first, firstPicture);
    EXPECT_EQ(*surface.Latest(), Expected());

    // Handing the second over frees the first, which catches up.
    const std::shared_ptr<const QImage> second = surface.Share(true);
    const QImage secondPicture = second->copy();
    bytes = { 0, 0, 0, 1 };
    surface.DrawSpots(view);
    EXPECT_EQ(surface.Latest(), first.get());
    EXPECT_EQ(*second, secondPicture);
    EXPECT_EQ(*surface.Latest(), Expected());

    // After a change of state the image that missed it is painted whole.
    view.SpotColor = clRed;
    surface.Invalidate();
    surface.Paint(view);
    surface.Share(true);
    surface.DrawSpots(view);
    EXPECT_EQ(*surface.Latest(), Expected());
}
