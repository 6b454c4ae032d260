// The renderer draws a panel onto any canvas, also one bound to an image
// of its own outside every widget, and must give the widget's pixels
// there, under any clip and at any device pixel ratio.

#include <panneau/panelgeometry.h>
#include <panneau/panelrenderer.h>
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Panneau;

namespace {

constexpr QRgb Blank = 0xFF102030u;

struct ViewCase
{
    const char* name;
    int colCount, rowCount, colWidth, rowHeight;
    int offsetX, offsetY;
    int dataWidth, dataHeight;
    TColor back, grid, spot;
};

const ViewCase ViewCases[] = {
    { "the demo's panel", 58, 7, 4, 4, 0, 0, 204, 7, clGreen, clBlack, clLime },
    { "single-pixel spots", 9, 5, 1, 1, 0, 0, 9, 5, RGBToColor(10, 90, 30), RGBToColor(200, 20, 0), RGBToColor(250, 240, 5) },
    { "odd flat spots, matrix smaller", 6, 4, 7, 2, 0, 0, 4, 3, clNavy, clGray, clYellow },
    { "offsets past the matrix", 5, 4, 3, 3, -1, 1, 5, 4, clBlack, clMaroon, clWhite },
    { "system colours", 4, 3, 2, 5, 0, 0, 4, 3, clBtnFace, clBtnShadow, clHighlight },
};

std::vector<std::uint8_t> Bytes(int width, int height)
{
    std::vector<std::uint8_t> bytes(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7 % 5 < 2 ? 1 + i % 250 : 0);
    return bytes;
}

TPanelView ViewOf(const ViewCase& c, const std::vector<std::uint8_t>& bytes)
{
    TPanelView view;
    view.ColCount = c.colCount;
    view.RowCount = c.rowCount;
    view.ColWidth = c.colWidth;
    view.RowHeight = c.rowHeight;
    view.OffsetX = c.offsetX;
    view.OffsetY = c.offsetY;
    view.Data = bytes.data();
    view.DataWidth = c.dataWidth;
    view.DataHeight = c.dataHeight;
    view.LastVisibleCol = PanelGeometry::lastVisible(c.colCount, c.offsetX, c.dataWidth);
    view.LastVisibleRow = PanelGeometry::lastVisible(c.rowCount, c.offsetY, c.dataHeight);
    view.BackGroundColor = c.back;
    view.GridColor = c.grid;
    view.SpotColor = c.spot;
    return view;
}

QSize SizeOf(const TPanelView& view)
{
    return QSize(int(PanelGeometry::extent(view.ColCount, view.ColWidth)), int(PanelGeometry::extent(view.RowCount, view.RowHeight)));
}

// The panel painted by the renderer alone onto an image under `clip`.
QImage Rendered(const TPanelView& view, const QRegion& clip, qreal scale = 1)
{
    const QSize size = SizeOf(view);
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Blank);
    TCanvas canvas;
    canvas.Bind(&image, clip);
    PanelRenderer::PaintPanel(canvas, view);
    canvas.Unbind();
    return image.convertToFormat(QImage::Format_RGB32);
}

// The same panel as the widget shows it on the screen.
QImage ShownByWidget(const ViewCase& c, std::vector<std::uint8_t>& bytes)
{
    HostWindow host(QSize(320, 60));
    auto* panel = new TPanneau(nullptr);
    panel->SetColCount(c.colCount);
    panel->SetRowCount(c.rowCount);
    panel->SetColWidth(c.colWidth);
    panel->SetRowHeight(c.rowHeight);
    panel->SetOffsetX(c.offsetX);
    panel->SetOffsetY(c.offsetY);
    panel->SetBackGroundColor(c.back);
    panel->SetGridColor(c.grid);
    panel->SetSpotColor(c.spot);
    panel->SetData(bytes.data(), c.dataWidth, c.dataHeight);
    panel->setParent(host.Widget());
    panel->SetBounds(3, 2, panel->Width(), panel->Height());
    host.Settle();
    return host.Screen().copy(panel->geometry());
}

}

TEST(PanelRenderer, ImageOutsideAnyWidgetGetsTheWidgetsPixels)
{
    for (const ViewCase& c : ViewCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = Bytes(c.dataWidth, c.dataHeight);
        const TPanelView view = ViewOf(c, bytes);
        EXPECT_EQ(Rendered(view, QRegion(QRect(QPoint(0, 0), SizeOf(view)))), ShownByWidget(c, bytes));
    }
}

TEST(PanelRenderer, ClipsAndScalesGiveTheFullPictureWhereTheyReach)
{
    const ViewCase& c = ViewCases[2];
    std::vector<std::uint8_t> bytes = Bytes(c.dataWidth, c.dataHeight);
    const TPanelView view = ViewOf(c, bytes);
    const QRect whole(QPoint(0, 0), SizeOf(view));
    const QImage full = Rendered(view, QRegion(whole));

    // Clips that cut through spots, one rectangle and two.
    const QRegion clips[] = { QRegion(5, 3, 20, 9), QRegion(0, 0, 11, 6) + QRegion(17, 8, 30, 7) };
    for (const QRegion& clip : clips) {
        const QImage part = Rendered(view, clip);
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                ASSERT_EQ(part.pixel(x, y), clip.contains(QPoint(x, y)) ? full.pixel(x, y) : (Blank | 0xFF000000u))
                    << x << "," << y << " in a clip of " << clip.rectCount();
    }

    // At a device pixel ratio of 2 every logical pixel is a 2 x 2 block.
    const QImage doubled = Rendered(view, QRegion(whole), 2);
    ASSERT_EQ(doubled.size(), whole.size() * 2);
    for (int y = 0; y < doubled.height(); ++y)
        for (int x = 0; x < doubled.width(); ++x)
            ASSERT_EQ(doubled.pixel(x, y), full.pixel(x / 2, y / 2)) << x << "," << y;
}

TEST(PanelRenderer, SpotsCountAsDrawnExactlyWhereTheyLie)
{
    // 6 x 4 spots of 3 x 2 pixels and a 4 x 3 matrix: the spots drawn
    // cover x 1 ... 15 and y 1 ... 8. What counts as drawn is what the
    // clip box lets through of each spot, whichever way they are filled.
    const ViewCase& c = ViewCases[2];
    std::vector<std::uint8_t> bytes = Bytes(c.dataWidth, c.dataHeight);
    TPanelView view = ViewOf(c, bytes);
    view.ColWidth = 3;
    view.RowHeight = 2;
    struct ClipCase
    {
        const char* name;
        QRegion clip;
        QRect drawn;
    };
    const ClipCase cases[] = {
        { "whole panel", QRegion(0, 0, 25, 13), QRect(1, 1, 15, 8) },
        { "cutting the spots", QRegion(3, 0, 30, 5), QRect(3, 1, 13, 4) },
        // The clip box ends on x 12, a grid line: the fourth spot column
        // lies wholly outside it.
        { "two rectangles", QRegion(0, 0, 3, 3) + QRegion(9, 4, 4, 9), QRect(1, 1, 11, 8) },
    };
    for (const ClipCase& clipCase : cases) {
        QImage image(25, 13, QImage::Format_ARGB32_Premultiplied);
        image.fill(Blank);
        TCanvas canvas;
        canvas.Bind(&image, clipCase.clip);
        PanelRenderer::DrawSpots(canvas, view);
        EXPECT_EQ(canvas.TakeDrawnRect(), clipCase.drawn) << clipCase.name;
        // Spots only: the grid line at x = 0 and the row below them stay blank.
        for (int y = 0; y < 13; ++y)
            EXPECT_EQ(image.pixel(0, y), Blank) << clipCase.name << ", y " << y;
        for (int x = 0; x < 25; ++x)
            EXPECT_EQ(image.pixel(x, 9), Blank) << clipCase.name << ", x " << x;
    }
}
