#pragma once

#include <panneau/canvas.h>
#include <panneau/panelgeometry.h>
#include <panneau/panelrenderer.h>

#include <QImage>
#include <QRegion>

// The whole panel of `view` painted by the renderer at `scale`, on a
// magenta image, so that a pixel the renderer left alone shows.
inline QImage Rendered(const Panneau::TPanelView& view, qreal scale)
{
    using namespace Panneau::PanelGeometry;
    const QRect logical(0, 0, int(extent(view.ColCount, view.ColWidth)), int(extent(view.RowCount, view.RowHeight)));
    QImage image(Panneau::DeviceRect(logical, scale).size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(0xFFFF00FFu);
    Panneau::TCanvas canvas;
    canvas.Bind(&image, QRegion(logical));
    Panneau::PanelRenderer::PaintPanel(canvas, view);
    canvas.Unbind();
    return image;
}
