/*
 * Holds the state behind a dot-matrix panel: grid counts and cell sizes, offsets, colours and the
 * bound data matrix. A setter first drops a value that is unchanged or makes no valid grid, then
 * stores it, renews the visible limits where geometry is concerned, and calls PanelChanged last,
 * so whoever reacts to it reads consistent state. View() gathers that state for the renderer,
 * while SpotAt and SpotValue lead from a pixel back to a spot and its data byte.
 */
#include <panneau/panelmodel.h>

#include <panneau/control.h>
#include <panneau/matrixrotation.h>
#include <panneau/panelgeometry.h>
#include <panneau/panelrenderer.h>

using namespace PanelGeometry;

namespace {

// Size 0 gives -1, an index before the first, and 8 gives 7. INT32_MIN is returned as it is
// because subtracting 1 from it would overflow, which is undefined for signed integers.
std::int32_t LastIndex(std::int32_t size)
{
    return size == INT32_MIN ? INT32_MIN : size - 1;
}

}

void TPanelModel::SetColCount(int value)
{
    // The new count is judged together with the present column width, so when both are to change,
    // the order of the two calls can decide whether one is refused.
    if (FColCount == value || !IsValidGrid(value, FColWidth, MaxControlExtent))
        return;
    FColCount = value;
    UpdateVisibleArea();
    PanelChanged(TPanelChange::ColCount);
}

void TPanelModel::SetRowCount(int value)
{
    if (FRowCount == value || !IsValidGrid(value, FRowHeight, MaxControlExtent))
        return;
    FRowCount = value;
    UpdateVisibleArea();
    PanelChanged(TPanelChange::RowCount);
}

void TPanelModel::SetColWidth(int value)
{
    if (FColWidth == value || !IsValidGrid(FColCount, value, MaxControlExtent))
        return;
    FColWidth = value;
    UpdateVisibleArea();
    PanelChanged(TPanelChange::ColWidth);
}

void TPanelModel::SetRowHeight(int value)
{
    if (FRowHeight == value || !IsValidGrid(FRowCount, value, MaxControlExtent))
        return;
    FRowHeight = value;
    UpdateVisibleArea();
    PanelChanged(TPanelChange::RowHeight);
}

void TPanelModel::SetOffsetX(int value)
{
    if (FOffsetX == value)
        return;
    FOffsetX = value;
    UpdateVisibleArea();
    PanelChanged(TPanelChange::OffsetX);
}

void TPanelModel::SetOffsetY(int value)
{
    if (FOffsetY == value)
        return;
    FOffsetY = value;
    UpdateVisibleArea();
    PanelChanged(TPanelChange::OffsetY);
}

void TPanelModel::SetBackGroundColor(TColor value)
{
    if (FBackGroundColor == value)
        return;
    FBackGroundColor = value;
    PanelChanged(TPanelChange::BackGroundColor);
}

void TPanelModel::SetGridColor(TColor value)
{
    if (FGridColor == value)
        return;
    FGridColor = value;
    PanelChanged(TPanelChange::GridColor);
}

void TPanelModel::SetSpotColor(TColor value)
{
    if (FSpotColor == value)
        return;
    FSpotColor = value;
    PanelChanged(TPanelChange::SpotColor);
}

void TPanelModel::SetDefaultColors()
{
    // Each setter notifies for itself: up to three changes are announced, and none for a colour
    // already at its default.
    SetBackGroundColor(PanneauDefaults::BackGroundColor);
    SetGridColor(PanneauDefaults::GridColor);
    SetSpotColor(PanneauDefaults::SpotColor);
}

TColor TPanelModel::ValueColor(int value) const
{
    // Value 0 takes the background colour whatever the table holds; the spot colour is handed over
    // as the fallback for other values.
    return value == 0 ? FBackGroundColor : FValueColors.Color(value, FSpotColor);
}

void TPanelModel::SetValueColor(int value, TColor color)
{
    if (FValueColors.Set(value, color))
        PanelChanged(TPanelChange::ValueColors);
}

void TPanelModel::ClearValueColor(int value)
{
    if (FValueColors.Clear(value))
        PanelChanged(TPanelChange::ValueColors);
}

void TPanelModel::ClearValueColors()
{
    if (FValueColors.ClearAll())
        PanelChanged(TPanelChange::ValueColors);
}

void TPanelModel::BindData(std::uint8_t* data, std::int32_t width, std::int32_t height)
{
    // The pointer is stored, not the bytes, so the buffer must outlive the binding. There is no
    // test for equal arguments: binding the same matrix again still announces a data change.
    FData = data;
    FDataWidth = width;
    FLastDataCol = LastIndex(width);
    FDataHeight = height;
    FLastDataRow = LastIndex(height);
    UpdateVisibleArea();
    PanelChanged(TPanelChange::Data);
}

bool TPanelModel::RotateData(std::uint8_t direction)
{
    if (!FData)
        return false;
    // Rotates the caller's own buffer in place and announces nothing; whoever calls this has to
    // redraw, as TPanneau::ScrollData does.
    RotateMatrix(FData, FDataWidth, FDataHeight, direction);
    return true;
}

void TPanelModel::UpdateVisibleArea()
{
    // These limits are cached, so this must run after any change to counts, offsets or data size
    // and before PanelChanged.
    FLastVisibleCol = LastVisible(FColCount, FOffsetX, FDataWidth);
    FLastVisibleRow = LastVisible(FRowCount, FOffsetY, FDataHeight);
}

TPanelView TPanelModel::View() const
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
    // The view points at the model's own colour table and data rather than copying them, so it
    // must not outlive either.
    view.ValueColors = &FValueColors;
    return view;
}

std::optional<QPoint> TPanelModel::SpotAt(const QPoint& pixel) const
{
    return PanelGeometry::SpotAt(pixel, FColCount, FRowCount, FColWidth, FRowHeight);
}

int TPanelModel::SpotValue(int col, int row) const
{
    if (!FData || col < 0 || row < 0)
        return -1;
    // The spots that DrawSpots fills from data, and no others.
    const Span cols = DataSpan(FLastVisibleCol, FOffsetX, FDataWidth);
    const Span rows = DataSpan(FLastVisibleRow, FOffsetY, FDataHeight);
    if (col < cols.First || col > cols.Last || row < rows.First || row > rows.Last)
        return -1;
    // With offsets 2 and 1 and a data width of 10, column 3 of row 0 reads byte (1 + 0) * 10 + 2 +
    // 3 = 15. The 64-bit casts keep the sum from overflowing for large matrices.
    return FData[(std::int64_t(FOffsetY) + row) * FDataWidth + std::int64_t(FOffsetX) + col];
}
