/*
 * Two yardsticks for a panel's tick. One repaints an opaque child widget at once, and its
 * paintEvent writes spots straight into the image that Qt paints the window into. The other
 * rotates a matrix and draws it with the panel's renderer onto an image of its own. They share no
 * state, and both take their pixel size from PanelGeometry::extent when given a grid.
 */
#include "repaintfloor.h"

#include "floor.h"
#include "hostedpanel.h"
#include <panneau/matrixrotation.h>
#include <panneau/panelgeometry.h>
#include <panneau/panelrenderer.h>

using namespace Panneau;

class EmptyRepaint::Blank : public QWidget
{
public:
    using QWidget::QWidget;
    long long Paints { 0 };
    int ColCount { 0 };
    int RowCount { 0 };
    int SpotSize { 0 };

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Counted ahead of the early returns, so a paint that writes no spots counts too.
        ++Paints;
        if (SpotSize <= 0)
            return;
        // Qt hands back the store and the negated position of this widget in it: a redirection of
        // (-10, -5) puts the origin 5 lines down and 40 bytes in.
        QPoint redirection;
        QPaintDevice* device = redirected(&redirection);
        if (!device || device->devType() != QInternal::Image)
            return;
        auto* image = static_cast<QImage*>(device);
        // The writing below goes by raw pointer with 4 bytes a pixel, so the whole widget must lie
        // inside a 32-bit image.
        if (image->depth() != 32 || !image->rect().contains(QRect(-redirection, size())))
            return;
        uchar* const origin = image->bits() + qsizetype(-redirection.y()) * image->bytesPerLine() + qsizetype(-redirection.x()) * 4;
        WriteFloorSpots(origin, image->bytesPerLine(), ColCount, RowCount, SpotSize, qRgb(0, 0xFF, 0));
    }
};

EmptyRepaint::EmptyRepaint(QSize size)
    : FWindow(std::make_unique<QWidget>())
{
    // The window owns the child and deletes it; FBlank only points to it.
    FBlank = new Blank(FWindow.get());
    FBlank->setAttribute(Qt::WA_OpaquePaintEvent);
    FBlank->resize(size);
    FWindow->resize(size);
    // The grid is still zero here even when the other constructor delegates to this one, so paints
    // during this call write no spots.
    ShowAndSettle(*FWindow);
}

EmptyRepaint::EmptyRepaint(int colCount, int rowCount, int spotSize)
    : EmptyRepaint(QSize(int(PanelGeometry::extent(colCount, spotSize)), int(PanelGeometry::extent(rowCount, spotSize))))
{
    FBlank->ColCount = colCount;
    FBlank->RowCount = rowCount;
    FBlank->SpotSize = spotSize;
}

EmptyRepaint::~EmptyRepaint() = default;

void EmptyRepaint::Repaint()
{
    // Unlike update(), repaint() paints before it returns, so the caller's timing includes the
    // paint.
    FBlank->repaint();
}

long long EmptyRepaint::Paints() const
{
    return FBlank->Paints;
}

SpotsDraw::SpotsDraw(int colCount, int rowCount, int spotSize, Matrix matrix)
    : FColCount(colCount)
    , FRowCount(rowCount)
    , FSpotSize(spotSize)
    , FMatrix(std::move(matrix))
    , FSurface(int(PanelGeometry::extent(colCount, spotSize)), int(PanelGeometry::extent(rowCount, spotSize)),
          QImage::Format_ARGB32_Premultiplied)
{
    // A new QImage holds uninitialised pixels, so the ground around the spots is set once here.
    FSurface.fill(Qt::black);
}

void SpotsDraw::Run()
{
    RotateMatrix(FMatrix.Bytes.data(), FMatrix.Width, FMatrix.Height, 0);
    TPanelView view;
    view.ColCount = FColCount;
    view.RowCount = FRowCount;
    view.ColWidth = FSpotSize;
    view.RowHeight = FSpotSize;
    view.Data = FMatrix.Bytes.data();
    view.DataWidth = FMatrix.Width;
    view.DataHeight = FMatrix.Height;
    view.LastVisibleCol = PanelGeometry::lastVisible(FColCount, 0, FMatrix.Width);
    view.LastVisibleRow = PanelGeometry::lastVisible(FRowCount, 0, FMatrix.Height);
    FCanvas.Bind(&FSurface, QRegion(FSurface.rect()));
    PanelRenderer::DrawSpots(FCanvas, view);
    FCanvas.Unbind();
}
