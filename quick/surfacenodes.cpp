/*
 * Shows a surface in two ways: as a texture that its node owns and swaps, or as an image painted
 * through the window's own QPainter on each render.
 */
#include "surfacenodes_p.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>

void TSurfaceTextureNode::Show(QSGTexture* texture)
{
    // The node turns to the new texture before reset frees the old one, so it never points at a
    // freed texture.
    setTexture(texture);
    FTexture.reset(texture);
}

void TSurfacePainterNode::render(const RenderState* state)
{
    QSGRendererInterface* renderer = FWindow->rendererInterface();
    auto* painter = static_cast<QPainter*>(renderer->getResource(FWindow, QSGRendererInterface::PainterResource));
    if (!painter || !FImage)
        return;
    // The clip comes in window coordinates, before the node's transform.
    if (const QRegion* clip = state->clipRegion(); clip && !clip->isEmpty())
        painter->setClipRegion(*clip, Qt::IntersectClip);
    painter->setTransform(matrix()->toTransform());
    painter->setOpacity(inheritedOpacity());
    painter->drawImage(FRect, *FImage);
}
