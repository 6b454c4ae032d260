#pragma once

#include <QImage>
#include <QRectF>
#include <QSGRenderNode>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

#include <memory>

class QQuickWindow;

// The scene-graph nodes that show a TDotMatrixItem's surface, one for each
// kind of scene graph.

// Shows the item's surface on scene graphs that draw with the GPU: the
// surface becomes a texture, which the node keeps and drops for the next
// one, the same way on every Qt version (older nodes never free a texture
// they replace, newer ones free it when they own it).
class TSurfaceTextureNode : public QSGSimpleTextureNode
{
public:
    TSurfaceTextureNode() { setFiltering(QSGTexture::Nearest); }
    void Show(QSGTexture* texture);

private:
    std::unique_ptr<QSGTexture> FTexture;
};

// Shows the item's surface on Qt's software scene graph, which draws with a
// QPainter: the node draws the surface's image straight into the window. A
// texture there would cost a copy of the whole surface into a new pixmap
// on every frame.
class TSurfacePainterNode : public QSGRenderNode
{
public:
    explicit TSurfacePainterNode(QQuickWindow* window) : FWindow(window) {}
    void Show(std::shared_ptr<const QImage> image, const QRectF& rect)
    {
        FImage = std::move(image);
        FRect = rect;
        markDirty(DirtyMaterial);
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering | OpaqueRendering; }
    QRectF rect() const override { return FRect; }
    void render(const RenderState* state) override;

private:
    QQuickWindow* FWindow;
    std::shared_ptr<const QImage> FImage;
    QRectF FRect;
};
