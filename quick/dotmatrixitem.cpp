#include <panneau/dotmatrixitem.h>

#include <panneau/control.h>
#include <panneau/matrixrotation.h>
#include <panneau/panelgeometry.h>
#include <panneau/panelrenderer.h>

#include <QQmlEngine>
#include <QQmlInfo>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using namespace PanelGeometry;

namespace {

// The scene graph node that shows the item's surface. It keeps the
// texture it shows and drops the one before when given a new one, the
// same way on every Qt version (older nodes never free a texture they
// replace, newer ones free it when they own it).
class SurfaceNode : public QSGSimpleTextureNode
{
public:
    SurfaceNode() { setFiltering(QSGTexture::Nearest); }
    void Show(QSGTexture* texture)
    {
        setTexture(texture);
        FTexture.reset(texture);
    }

private:
    std::unique_ptr<QSGTexture> FTexture;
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
    const QRect area(0, 0, WholePixels(width()), WholePixels(height()));
    const QSize deviceSize = DeviceRect(area, scale).size();
    if (FSurface.size() != deviceSize || FSurface.devicePixelRatio() != scale) {
        // Opaque: the panel covers every pixel of its surface, and the
        // software scene graph copies an opaque image where it would blend
        // one with an alpha channel. The canvas writes opaque pixels, which
        // are the same in either format.
        FSurface = deviceSize.isEmpty() ? QImage() : QImage(deviceSize, QImage::Format_RGB32);
        FSurface.setDevicePixelRatio(scale);
    }
    FSurfaceChanged = true;
    update();
    if (FSurface.isNull())
        return;
    FSurfaceArea = QRegion(area);
    FCanvas.Bind(&FSurface, FSurfaceArea);
    PanelRenderer::PaintPanel(FCanvas, View());
    FCanvas.Unbind();
}

void TDotMatrixItem::DrawSpots()
{
    // Before the first paint there is nothing to draw on, and a paint that
    // is due draws the spots anyway.
    if (FNeedsPaint || FSurface.isNull())
        return;
    FCanvas.Bind(&FSurface, FSurfaceArea);
    PanelRenderer::DrawSpots(FCanvas, View());
    FCanvas.Unbind();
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
    return view;
}

QSGNode* TDotMatrixItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    if (FSurface.isNull()) {
        delete oldNode;
        return nullptr;
    }
    auto* node = static_cast<SurfaceNode*>(oldNode);
    if (!node) {
        node = new SurfaceNode;
        FSurfaceChanged = true;
    }
    if (FSurfaceChanged) {
        node->Show(window()->createTextureFromImage(FSurface));
        FSurfaceChanged = false;
    }
    node->setRect(QRectF(QPointF(0, 0), FSurface.deviceIndependentSize()));
    return node;
}
