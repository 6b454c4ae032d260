#include <panneau/panneau.h>

#include <panneau/dispatch.h>
#include <panneau/heap.h>
#include <panneau/panelgeometry.h>

#include <QMouseEvent>

#include <algorithm>
#include <cstring>

using namespace PanelGeometry;

namespace {

std::int32_t LastIndex(std::int32_t size)
{
    return size == INT32_MIN ? INT32_MIN : size - 1;
}

// A scratch row from the run-time heap, given back however the step ends.
class RowBuffer
{
public:
    explicit RowBuffer(std::size_t size) : FBytes(static_cast<std::uint8_t*>(HeapAllocate(size))) {}
    ~RowBuffer() { HeapRelease(FBytes); }
    RowBuffer(const RowBuffer&) = delete;
    RowBuffer& operator=(const RowBuffer&) = delete;
    std::uint8_t* Bytes() const { return FBytes; }

private:
    std::uint8_t* FBytes;
};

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
}

void TPanneau::SetRowCount(int value)
{
    if (FRowCount == value || !IsValidGrid(value, FRowHeight, MaxControlExtent))
        return;
    FRowCount = value;
    UpdateVisibleArea();
    ApplyHeightRule();
}

void TPanneau::SetColWidth(int value)
{
    if (FColWidth == value || !IsValidGrid(FColCount, value, MaxControlExtent))
        return;
    FColWidth = value;
    UpdateVisibleArea();
    ApplyWidthRule();
}

void TPanneau::SetRowHeight(int value)
{
    if (FRowHeight == value || !IsValidGrid(FRowCount, value, MaxControlExtent))
        return;
    FRowHeight = value;
    UpdateVisibleArea();
    ApplyHeightRule();
}

void TPanneau::SetOffsetX(int value)
{
    if (FOffsetX == value)
        return;
    FOffsetX = value;
    UpdateVisibleArea();
    Invalidate();
}

void TPanneau::SetOffsetY(int value)
{
    if (FOffsetY == value)
        return;
    FOffsetY = value;
    UpdateVisibleArea();
    Invalidate();
}

void TPanneau::SetBackGroundColor(TColor value)
{
    if (FBackGroundColor == value)
        return;
    FBackGroundColor = value;
    Invalidate();
}

void TPanneau::SetGridColor(TColor value)
{
    if (FGridColor == value)
        return;
    FGridColor = value;
    Invalidate();
}

void TPanneau::SetSpotColor(TColor value)
{
    if (FSpotColor == value)
        return;
    FSpotColor = value;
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

void TPanneau::Paint()
{
    SnapSizeToGrid();
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(FBackGroundColor);
    canvas->FillRect(canvas->ClipRect());
    canvas->Pen()->SetColor(FGridColor);
    for (int k = 0; k <= FRowCount; ++k) {
        const int y = GridLine(k, FRowHeight);
        canvas->MoveTo(0, y);
        canvas->LineTo(canvas->ClipRect().Right, y);
    }
    for (int k = 0; k <= FColCount; ++k) {
        const int x = GridLine(k, FColWidth);
        canvas->MoveTo(x, 0);
        canvas->LineTo(x, canvas->ClipRect().Bottom);
    }
    DrawSpots();
}

void TPanneau::DrawSpots()
{
    if (!FData || FLastVisibleRow < 0)
        return;
    // Offsets may point the visible area past the matrix; only spots whose
    // byte lies inside it are drawn, the rest keep the background.
    const Span cols = DataSpan(FLastVisibleCol, FOffsetX, FDataWidth);
    const Span rows = DataSpan(FLastVisibleRow, FOffsetY, FDataHeight);
    if (cols.IsEmpty() || rows.IsEmpty())
        return;
    // Indexed from the start of the data row: with a negative OffsetX,
    // row start + OffsetX would point before the matrix, which C++ forbids
    // even when nothing is read there.
    for (std::int32_t r = rows.First; r <= rows.Last; ++r) {
        const std::uint8_t* row = FData + (std::int64_t(FOffsetY) + r) * FDataWidth;
        for (std::int32_t c = cols.First; c <= cols.Last; ++c)
            DrawSpot(c, r, row[std::int64_t(FOffsetX) + c]);
    }
}

void TPanneau::DrawSpot(int col, int row, std::uint8_t value)
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(value != 0 ? FSpotColor : FBackGroundColor);
    canvas->FillRect(SpotRect(col, row, FColWidth, FRowHeight));
}

void TPanneau::ScrollData(std::uint8_t direction)
{
    if (!FData)
        return;
    // A matrix with no bytes has nothing to rotate; it is still drawn.
    if (FDataWidth > 0 && FDataHeight > 0) {
        const std::size_t width = std::size_t(FDataWidth);
        const std::size_t height = std::size_t(FDataHeight);
        switch (direction) {
        case 0:
            for (std::uint8_t* row = FData; row != FData + width * height; row += width) {
                const std::uint8_t first = row[0];
                std::memmove(row, row + 1, width - 1);
                row[width - 1] = first;
            }
            break;
        case 1:
            for (std::uint8_t* row = FData; row != FData + width * height; row += width) {
                const std::uint8_t last = row[width - 1];
                std::memmove(row + 1, row, width - 1);
                row[0] = last;
            }
            break;
        case 2:
            RotateRowsUp();
            break;
        case 3:
            RotateRowsDown();
            break;
        default:
            break;
        }
    }
    DrawSpots();
}

void TPanneau::RotateRowsUp()
{
    const std::size_t width = std::size_t(FDataWidth);
    const std::size_t lastRow = std::size_t(FLastDataRow) * width;
    RowBuffer buffer(width);
    std::memcpy(buffer.Bytes(), FData, width);
    std::memmove(FData, FData + width, lastRow);
    std::memcpy(FData + lastRow, buffer.Bytes(), width);
}

void TPanneau::RotateRowsDown()
{
    const std::size_t width = std::size_t(FDataWidth);
    const std::size_t lastRow = std::size_t(FLastDataRow) * width;
    RowBuffer buffer(width);
    std::memcpy(buffer.Bytes(), FData + lastRow, width);
    std::memmove(FData + width, FData, lastRow);
    std::memcpy(FData, buffer.Bytes(), width);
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
