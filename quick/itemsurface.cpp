#include "itemsurface_p.h"

#include <panneau/panelrenderer.h>

using namespace Panneau;

void TItemSurface::SetSize(const QSize& logical, qreal scale)
{
    if (logical == FSize && scale == FScale)
        return;
    FSize = logical;
    FScale = scale;
    FImages[0].reset();
    FImages[1].reset();
    FHeld = -1;
    FArea = QRegion(QRect(QPoint(0, 0), logical));
    Invalidate();
}

int TItemSurface::Target()
{
    const int target = FHeld == FLatest ? 1 - FLatest : FLatest;
    std::shared_ptr<QImage>& image = FImages[target];
    if (!image) {
        // Opaque: the panel covers every pixel of its surface, and the
        // software scene graph copies an opaque image where it would blend
        // one with an alpha channel. The canvas writes opaque pixels, which
        // are the same in either format.
        image = std::make_shared<QImage>(DeviceRect(QRect(QPoint(0, 0), FSize), FScale).size(), QImage::Format_RGB32);
        image->setDevicePixelRatio(FScale);
        FWhole[target] = false;
    }
    return image->isNull() ? -1 : target;
}

void TItemSurface::Paint(const TPanelView& view)
{
    const int target = IsEmpty() ? -1 : Target();
    if (target < 0)
        return;
    FCanvas.Bind(FImages[target].get(), FArea);
    PanelRenderer::PaintPanel(FCanvas, view);
    FCanvas.Unbind();
    FWhole[target] = true;
    FLatest = target;
}

void TItemSurface::DrawSpots(const TPanelView& view)
{
    const int target = IsEmpty() ? -1 : Target();
    if (target < 0)
        return;
    if (!FWhole[target])
        return Paint(view);
    FCanvas.Bind(FImages[target].get(), FArea);
    PanelRenderer::DrawSpots(FCanvas, view);
    FCanvas.Unbind();
    FLatest = target;
}
