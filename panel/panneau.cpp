#include <panneau/panneau.h>

#include <panneau/matrixrotation.h>
#include <panneau/dispatch.h>
#include <panneau/panelgeometry.h>
#include <panneau/panelrenderer.h>

#include <exception>

#include <QMouseEvent>

using namespace PanelGeometry;

namespace {

std::int32_t LastIndex(std::int32_t size)
{
    return size == INT32_MIN ? INT32_MIN : size - 1;
}

}

TPanneau::TPanneau(TComponent* owner)
    : TGraphicControl(owner)
{
    SetBackGroundColor(PanneauDefaults::BackGroundColor);
    SetGridColor(PanneauDefaults::GridColor);
    SetSpotColor(PanneauDefaults::SpotColor);
    ApplyWidthRule();
    ApplyHeightRule();
}

TPanneau::TPanneau(QWidget* parent)
    : TPanneau(static_cast<TComponent*>(nullptr))
{
    setParent(parent);
}

void TPanneau::ApplyWidthRule()
{
    SetWidth(int(Extent(FColCount, FColWidth)));
}

void TPanneau::ApplyHeightRule()
{
    SetHeight(int(Extent(FRowCount, FRowHeight)));
}

void TPanneau::SetColCount(int value)
{
    if (FColCount == value || !IsValidGrid(value, FColWidth, MaxControlExtent))
        return;
    FColCount = value;
    UpdateVisibleArea();
    ApplyWidthRule();
    emit colCountChanged(FColCount);
}

void TPanneau::SetRowCount(int value)
{
    if (FRowCount == value || !IsValidGrid(value, FRowHeight, MaxControlExtent))
        return;
    FRowCount = value;
    UpdateVisibleArea();
    ApplyHeightRule();
    emit rowCountChanged(FRowCount);
}

void TPanneau::SetColWidth(int value)
{
    if (FColWidth == value || !IsValidGrid(FColCount, value, MaxControlExtent))
        return;
    FColWidth = value;
    UpdateVisibleArea();
    ApplyWidthRule();
    emit colWidthChanged(FColWidth);
}

void TPanneau::SetRowHeight(int value)
{
    if (FRowHeight == value || !IsValidGrid(FRowCount, value, MaxControlExtent))
        return;
    FRowHeight = value;
    UpdateVisibleArea();
    ApplyHeightRule();
    emit rowHeightChanged(FRowHeight);
}

void TPanneau::SetOffsetX(int value)
{
    if (FOffsetX == value)
        return;
    FOffsetX = value;
    UpdateVisibleArea();
    Invalidate();
    emit offsetXChanged(FOffsetX);
}

void TPanneau::SetOffsetY(int value)
{
    if (FOffsetY == value)
        return;
    FOffsetY = value;
    UpdateVisibleArea();
    Invalidate();
    emit offsetYChanged(FOffsetY);
}

void TPanneau::SetBackGroundColor(TColor value)
{
    if (FBackGroundColor == value)
        return;
    FBackGroundColor = value;
    Invalidate();
    emit backGroundColorChanged(backGroundColor());
}

void TPanneau::SetGridColor(TColor value)
{
    if (FGridColor == value)
        return;
    FGridColor = value;
    Invalidate();
    emit gridColorChanged(gridColor());
}

void TPanneau::SetSpotColor(TColor value)
{
    if (FSpotColor == value)
        return;
    FSpotColor = value;
    Invalidate();
    emit spotColorChanged(spotColor());
}

TColor TPanneau::ValueColor(int value) const
{
    return value == 0 ? FBackGroundColor : FValueColors.Color(value, FSpotColor);
}

void TPanneau::SetValueColor(int value, TColor color)
{
    if (FValueColors.Set(value, color))
        Invalidate();
}

void TPanneau::ClearValueColor(int value)
{
    if (FValueColors.Clear(value))
        Invalidate();
}

void TPanneau::ClearValueColors()
{
    if (FValueColors.ClearAll())
        Invalidate();
}

void TPanneau::SetData(std::uint8_t* data, std::int32_t width, std::int32_t height)
{
    FData = data;
    FDataWidth = width;
    FLastDataCol = LastIndex(width);
    FDataHeight = height;
    FLastDataRow = LastIndex(height);
    UpdateVisibleArea();
    Invalidate();
}

void TPanneau::UpdateVisibleArea()
{
    FLastVisibleCol = LastVisible(FColCount, FOffsetX, FDataWidth);
    FLastVisibleRow = LastVisible(FRowCount, FOffsetY, FDataHeight);
}

void TPanneau::SnapSizeToGrid()
{
    if (Width() != Extent(FColCount, FColWidth)) {
        SetColCount(SnappedCount(Width(), FColWidth));
        ApplyWidthRule();
    }
    if (Height() != Extent(FRowCount, FRowHeight)) {
        SetRowCount(SnappedCount(Height(), FRowHeight));
        ApplyHeightRule();
    }
}

TPanelView TPanneau::View() const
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

void TPanneau::Paint()
{
    SnapSizeToGrid();
    PanelRenderer::PaintPanel(*Canvas(), View());
}

void TPanneau::DrawSpots()
{
    PanelRenderer::DrawSpots(*Canvas(), View());
}

void TPanneau::ScrollData(std::uint8_t direction)
{
    if (!FData)
        return;
    RotateMatrix(FData, FDataWidth, FDataHeight, direction);
    DrawSpots();
    // The step shows now, not when the caller returns to the event loop, so
    // that several steps in one handler each reach the screen.
    PresentDrawing();
}

void TPanneau::step(TPanneau::ScrollDirection direction)
{
    try {
        ScrollData(direction);
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        qWarning("TPanneau: a scroll step failed: %s", qUtf8Printable(message));
        emit scrollFailed(message);
    }
}

std::optional<QPoint> TPanneau::SpotAt(const QPoint& pixel) const
{
    return PanelGeometry::SpotAt(pixel, FColCount, FRowCount, FColWidth, FRowHeight);
}

int TPanneau::SpotValue(int col, int row) const
{
    if (!FData || col < 0 || row < 0)
        return -1;
    // The spots that DrawSpots fills from data, and no others.
    const Span cols = DataSpan(FLastVisibleCol, FOffsetX, FDataWidth);
    const Span rows = DataSpan(FLastVisibleRow, FOffsetY, FDataHeight);
    if (col < cols.First || col > cols.Last || row < rows.First || row > rows.Last)
        return -1;
    return FData[(std::int64_t(FOffsetY) + row) * FDataWidth + std::int64_t(FOffsetX) + col];
}

void TPanneau::mouseReleaseEvent(QMouseEvent* event)
{
    // The control's own click and mouse-up handling runs first and
    // unchanged; the spot is reported after it.
    TGraphicControl::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !rect().contains(at))
        return;
    if (const std::optional<QPoint> spot = SpotAt(at)) {
        const int value = SpotValue(spot->x(), spot->y());
        SafeDispatch([&] { emit spotClicked(spot->x(), spot->y(), value); });
    }
}
