#include <panneau/dotmatrixitem.h>

#include "itemsurface.h"

#include <panneau/control.h>
#include <panneau/matrixrotation.h>
#include <panneau/panelgeometry.h>
#include <panneau/panelrenderer.h>
#include <panneau/panneau.h>

#include <QPainter>
#include <QQmlEngine>
#include <QQmlInfo>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

using namespace PanelGeometry;

static_assert(int(TDotMatrixItem::ScrollLeft) == int(TPanneau::ScrollLeft) && int(TDotMatrixItem::ScrollRight) == int(TPanneau::ScrollRight)
                  && int(TDotMatrixItem::ScrollUp) == int(TPanneau::ScrollUp) && int(TDotMatrixItem::ScrollDown) == int(TPanneau::ScrollDown),
              "the item and the widget take the same direction codes");

namespace {

// Shows the item's surface on scene graphs that draw with the GPU: the
// surface becomes a texture, which the node keeps and drops for the next
// one, the same way on every Qt version (older nodes never free a texture
// they replace, newer ones free it when they own it).
class TextureNode : public QSGSimpleTextureNode
{
public:
    TextureNode() { setFiltering(QSGTexture::Nearest); }
    void Show(QSGTexture* texture)
    {
        setTexture(texture);
        FTexture.reset(texture);
    }

private:
    std::unique_ptr<QSGTexture> FTexture;
};

// Shows the item's surface on Qt's software scene graph, which draws with a
// QPainter: the node keeps a shared reference to the surface's latest image
// and draws it straight into the window. A texture there would cost a copy
// of the whole surface into a new pixmap on every frame.
class PainterNode : public QSGRenderNode
{
public:
    explicit PainterNode(QQuickWindow* window) : FWindow(window) {}
    void Show(const QImage& image, const QRectF& rect)
    {
        FImage = image;
        FRect = rect;
        markDirty(DirtyMaterial);
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering | OpaqueRendering; }
    QRectF rect() const override { return FRect; }
    void render(const RenderState* state) override
    {
        QSGRendererInterface* renderer = FWindow->rendererInterface();
        auto* painter = static_cast<QPainter*>(renderer->getResource(FWindow, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        // The clip comes in window coordinates, before the node's transform.
        if (const QRegion* clip = state->clipRegion(); clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::IntersectClip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        painter->drawImage(FRect, FImage);
    }

private:
    QQuickWindow* FWindow;
    QImage FImage;
    QRectF FRect;
};

// A length of the item in whole pixels, as the widget's size would be.
int WholePixels(qreal length)
{
    if (!(length > 0))
        return 0;
    return length >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(length);
}

}

TDotMatrixItem::TDotMatrixItem(QQuickItem* parent)
    : QQuickItem(parent)
    , FSurface(std::make_unique<TItemSurface>())
{
    setFlag(ItemHasContents);
    ApplyWidthRule();
    ApplyHeightRule();
}

TDotMatrixItem::~TDotMatrixItem() = default;

void TDotMatrixItem::ApplyWidthRule()
{
    // The grid's width becomes the implicit width, and a width set from
    // outside is dropped, so the item measures its grid again.
    setImplicitWidth(qreal(Extent(FColCount, FColWidth)));
    resetWidth();
}

void TDotMatrixItem::ApplyHeightRule()
{
    setImplicitHeight(qreal(Extent(FRowCount, FRowHeight)));
    resetHeight();
}

void TDotMatrixItem::SetColCount(int value)
{
    if (FColCount == value || !IsValidGrid(value, FColWidth, MaxControlExtent))
        return;
    FColCount = value;
    UpdateVisibleArea();
    ApplyWidthRule();
    emit colCountChanged(FColCount);
}

void TDotMatrixItem::SetRowCount(int value)
{
    if (FRowCount == value || !IsValidGrid(value, FRowHeight, MaxControlExtent))
        return;
    FRowCount = value;
    UpdateVisibleArea();
    ApplyHeightRule();
    emit rowCountChanged(FRowCount);
}

void TDotMatrixItem::SetColWidth(int value)
{
    if (FColWidth == value || !IsValidGrid(FColCount, value, MaxControlExtent))
        return;
    FColWidth = value;
    UpdateVisibleArea();
    ApplyWidthRule();
    emit colWidthChanged(FColWidth);
}

void TDotMatrixItem::SetRowHeight(int value)
{
    if (FRowHeight == value || !IsValidGrid(FRowCount, value, MaxControlExtent))
        return;
    FRowHeight = value;
    UpdateVisibleArea();
    ApplyHeightRule();
    emit rowHeightChanged(FRowHeight);
}

void TDotMatrixItem::SetOffsetX(int value)
{
    if (FOffsetX == value)
        return;
    FOffsetX = value;
    UpdateVisibleArea();
    Invalidate();
    emit offsetXChanged(FOffsetX);
}

void TDotMatrixItem::SetOffsetY(int value)
{
    if (FOffsetY == value)
        return;
    FOffsetY = value;
    UpdateVisibleArea();
    Invalidate();
    emit offsetYChanged(FOffsetY);
}

void TDotMatrixItem::SetBackGroundColor(TColor value)
{
    if (FBackGroundColor == value)
        return;
    FBackGroundColor = value;
    Invalidate();
    emit backGroundColorChanged(backGroundColor());
}

void TDotMatrixItem::SetGridColor(TColor value)
{
    if (FGridColor == value)
        return;
    FGridColor = value;
    Invalidate();
    emit gridColorChanged(gridColor());
}

void TDotMatrixItem::SetSpotColor(TColor value)
{
    if (FSpotColor == value)
        return;
    FSpotColor = value;
    Invalidate();
    emit spotColorChanged(spotColor());
}

TColor TDotMatrixItem::ValueColor(int value) const
{
    return value == 0 ? FBackGroundColor : FValueColors.Color(value, FSpotColor);
}

void TDotMatrixItem::SetValueColor(int value, TColor color)
{
    if (FValueColors.Set(value, color))
        Invalidate();
}

void TDotMatrixItem::ClearValueColor(int value)
{
    if (FValueColors.Clear(value))
        Invalidate();
}

void TDotMatrixItem::ClearValueColors()
{
    if (FValueColors.ClearAll())
        Invalidate();
}

void TDotMatrixItem::SetData(std::uint8_t* data, std::int32_t width, std::int32_t height)
{
    FData = data;
    FDataWidth = width;
    FDataHeight = height;
    UpdateVisibleArea();
    Invalidate();
    emit matrixChanged();
}

void TDotMatrixItem::BindKept(std::vector<std::uint8_t> bytes, std::int32_t width, std::int32_t height)
{
    // The old bytes stay alive until the new ones are bound.
    std::swap(FKept, bytes);
    SetData(FKept.data(), width, height);
}

void TDotMatrixItem::setBytes(const QVariant& bytes, int width, int height)
{
    if (width < 0 || height < 0) {
        qmlWarning(this) << "setBytes: negative size " << width << " x " << height;
        return;
    }
    const std::size_t needed = std::size_t(width) * std::size_t(height);
    std::vector<std::uint8_t> kept;
    if (bytes.metaType() == QMetaType::fromType<QByteArray>()) {
        const QByteArray array = bytes.toByteArray();
        kept.assign(array.begin(), array.end());
    } else {
        const QVariantList list = bytes.toList();
        kept.reserve(std::size_t(list.size()));
        for (const QVariant& value : list)
            kept.push_back(std::uint8_t(std::clamp(value.toInt(), 0, 255)));
    }
    if (kept.size() < needed) {
        qmlWarning(this) << "setBytes: " << kept.size() << " bytes for a matrix of " << width << " x " << height;
        return;
    }
    kept.resize(needed);
    BindKept(std::move(kept), width, height);
}

void TDotMatrixItem::UpdateVisibleArea()
{
    FLastVisibleCol = LastVisible(FColCount, FOffsetX, FDataWidth);
    FLastVisibleRow = LastVisible(FRowCount, FOffsetY, FDataHeight);
}

void TDotMatrixItem::ScrollData(std::uint8_t direction)
{
    if (!FData)
        return;
    RotateMatrix(FData, FDataWidth, FDataHeight, direction);
    DrawSpots();
}

void TDotMatrixItem::scrollData(int direction)
{
    try {
        ScrollData(std::uint8_t(direction));
    } catch (const std::exception& error) {
        const QString message = QStringLiteral("scrollData: %1").arg(QString::fromUtf8(error.what()));
        if (QQmlEngine* engine = qmlEngine(this))
            engine->throwError(message);
        else
            qmlWarning(this) << message;
    }
}

bool TDotMatrixItem::IsOnGrid() const
{
    return width() == qreal(Extent(FColCount, FColWidth)) && height() == qreal(Extent(FRowCount, FRowHeight));
}

void TDotMatrixItem::SnapSizeToGrid()
{
    if (width() != qreal(Extent(FColCount, FColWidth))) {
        SetColCount(SnappedCount(WholePixels(width()), FColWidth));
        ApplyWidthRule();
    }
    if (height() != qreal(Extent(FRowCount, FRowHeight))) {
        SetRowCount(SnappedCount(WholePixels(height()), FRowHeight));
        ApplyHeightRule();
    }
}

void TDotMatrixItem::Invalidate()
{
    FNeedsPaint = true;
    FSurface->Invalidate();
    // Inside a polish the paint follows at once.
    if (!FPolishing)
        polish();
}

void TDotMatrixItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        Invalidate();
}

void TDotMatrixItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    // A new window may have another pixel ratio, and the surface has not
    // been drawn for it.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        Invalidate();
    QQuickItem::itemChange(change, value);
}

void TDotMatrixItem::updatePolish()
{
    // As the widget does at the start of each paint: a size set from
    // outside is brought back onto the grid first.
    FPolishing = true;
    SnapSizeToGrid();
    FPolishing = false;
    if (FNeedsPaint)
        Paint();
}

void TDotMatrixItem::Paint()
{
    FNeedsPaint = false;
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1;
    FSurface->SetSize(QSize(WholePixels(width()), WholePixels(height())), scale);
    FSurface->Paint(View());
    FSurfaceChanged = true;
    update();
}

void TDotMatrixItem::DrawSpots()
{
    // A paint that is due draws the spots anyway.
    if (FNeedsPaint)
        return;
    FSurface->DrawSpots(View());
    FSurfaceChanged = true;
    update();
}

TPanelView TDotMatrixItem::View() const
{
    TPanelView view;
    view.ColCount = FColCount;
    view.RowCount = FRowCount;
    view.ColWidth = FColWidth;
    view.RowHeight = FRowHeight;
    view.OffsetX = FOffsetX;
    view.OffsetY = FOffsetY;
    view.Data = FData;
    view.DataWidth = FDataWidth;
    view.DataHeight = FDataHeight;
    view.LastVisibleCol = FLastVisibleCol;
    view.LastVisibleRow = FLastVisibleRow;
    view.BackGroundColor = FBackGroundColor;
    view.GridColor = FGridColor;
    view.SpotColor = FSpotColor;
    view.ValueColors = &FValueColors;
    return view;
}

QSGNode* TDotMatrixItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    if (FSurface->Latest().isNull()) {
        delete oldNode;
        return nullptr;
    }
    const bool changed = std::exchange(FSurfaceChanged, false) || !oldNode;
    const QRectF rect(QPointF(0, 0), FSurface->LogicalSize());
    if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        auto* node = oldNode ? static_cast<PainterNode*>(oldNode) : new PainterNode(window());
        if (changed)
            node->Show(FSurface->HoldLatest(), rect);
        return node;
    }
    auto* node = oldNode ? static_cast<TextureNode*>(oldNode) : new TextureNode;
    if (changed)
        node->Show(window()->createTextureFromImage(FSurface->Latest()));
    node->setRect(rect);
    return node;
}
