/*
 * Keeps a panel's grid, offsets, colours, texts and bound data matrix, and passes accepted changes
 * on to the host. A setter drops a value that equals the current one or fails its check, stores
 * the rest and reports through PanelChanged, which resizes or redraws first and announces
 * afterwards. Grid sizes, offsets and the data also decide the last visible column and row, so
 * their setters refresh those through UpdateVisibleArea before PanelChanged runs. Drawing takes
 * its input from View, while spotValue reads single bytes with the same visible area.
 */
#include <panneau/panelstate.h>

#include <panneau/matrixrotation.h>
#include <panneau/panelgeometry.h>
#include <panneau/panelnotify.h>
#include <panneau/panelrenderer.h>

using namespace Panneau;

using namespace PanelGeometry;

namespace {

// INT32_MIN is passed through because taking one from it would overflow a signed integer. A size
// of 8 gives 7, and a size of 0 gives -1.
std::int32_t LastIndex(std::int32_t size)
{
    return size == INT32_MIN ? INT32_MIN : size - 1;
}

}

// The new size or picture is requested before the announcement, so whoever hears of the change
// finds that step already done. A change without effect on size or picture is still announced.
void TPanelState::PanelChanged(TPanelChange change)
{
    switch (EffectOf(change)) {
    case TPanelEffect::Width: ApplyWidthRule(); break;
    case TPanelEffect::Height: ApplyHeightRule(); break;
    case TPanelEffect::Picture: Redraw(); break;
    case TPanelEffect::None: break;
    }
    Announce(change);
}

void TPanelState::ApplyWidthRule()
{
    // The narrowing to int relies on the setters, which admit only a count and width that
    // isValidGrid accepts against MaxPanelExtent.
    TakeWidth(int(extent(ColCount(), ColWidth())));
}

void TPanelState::ApplyHeightRule()
{
    TakeHeight(int(extent(RowCount(), RowHeight())));
}

// Fits the grid to a size given from outside, then corrects the size to whole spots. Width and
// height are handled separately, so an axis that already matches keeps its count.
void TPanelState::SnapSizeToGrid()
{
    if (HostWidth() != double(extent(ColCount(), ColWidth()))) {
        SetColCount(snappedCount(wholePixels(HostWidth()), ColWidth()));
        // SetColCount returns early when the snapped count is the current one or is refused, and
        // then nothing would correct the width. Applying the rule here brings the host back to the
        // grid in those cases too.
        ApplyWidthRule();
    }
    if (HostHeight() != double(extent(RowCount(), RowHeight()))) {
        SetRowCount(snappedCount(wholePixels(HostHeight()), RowHeight()));
        ApplyHeightRule();
    }
}

void TPanelState::SetColCount(int value)
{
    // The count is checked together with the present spot width, because the limit applies to the
    // extent they make together. A refused value leaves the old count in place and announces
    // nothing.
    if (FColCount == value || !isValidGrid(value, FColWidth, MaxPanelExtent))
        return;
    FColCount = value;
    UpdateVisibleArea();
    PanelChanged(TPanelChange::ColCount);
}

void TPanelState::SetRowCount(int value)
{
    if (FRowCount == value || !isValidGrid(value, FRowHeight, MaxPanelExtent))
        return;
    FRowCount = value;
    UpdateVisibleArea();
    PanelChanged(TPanelChange::RowCount);
}

void TPanelState::SetColWidth(int value)
{
    if (FColWidth == value || !isValidGrid(FColCount, value, MaxPanelExtent))
        return;
    FColWidth = value;
    UpdateVisibleArea();
    PanelChanged(TPanelChange::ColWidth);
}

void TPanelState::SetRowHeight(int value)
{
    if (FRowHeight == value || !isValidGrid(FRowCount, value, MaxPanelExtent))
        return;
    FRowHeight = value;
    UpdateVisibleArea();
    PanelChanged(TPanelChange::RowHeight);
}

void TPanelState::SetOffsetX(int value)
{
    if (FOffsetX == value)
        return;
    FOffsetX = value;
    UpdateVisibleArea();
    PanelChanged(TPanelChange::OffsetX);
}

void TPanelState::SetOffsetY(int value)
{
    if (FOffsetY == value)
        return;
    FOffsetY = value;
    UpdateVisibleArea();
    PanelChanged(TPanelChange::OffsetY);
}

void TPanelState::SetBackGroundColor(TColor value)
{
    if (FBackGroundColor == value)
        return;
    FBackGroundColor = value;
    PanelChanged(TPanelChange::BackGroundColor);
}

void TPanelState::SetGridColor(TColor value)
{
    if (FGridColor == value)
        return;
    FGridColor = value;
    PanelChanged(TPanelChange::GridColor);
}

void TPanelState::SetSpotColor(TColor value)
{
    if (FSpotColor == value)
        return;
    FSpotColor = value;
    PanelChanged(TPanelChange::SpotColor);
}

void TPanelState::setSpotShape(Panneau::SpotShape value)
{
    // The range test depends on Square being the lowest and RoundedSquare the highest enumerator;
    // a new shape outside them would be ignored here.
    if (FSpotShape == value || value < Panneau::Square || value > Panneau::RoundedSquare)
        return;
    FSpotShape = value;
    PanelChanged(TPanelChange::SpotShape);
}

void TPanelState::setUnlitColor(const QColor& color)
{
    // Invalid colours all become clNone, so setting one invalid colour after another counts as no
    // change.
    const TColor value = color.isValid() ? QColorToColor(color) : clNone;
    if (FUnlitColor == value)
        return;
    FUnlitColor = value;
    PanelChanged(TPanelChange::UnlitColor);
}

void TPanelState::setGlow(bool value)
{
    if (FGlow == value)
        return;
    FGlow = value;
    PanelChanged(TPanelChange::Glow);
}

void TPanelState::setBrightness(int value)
{
    // Values outside 0 to 100 are ignored, not clamped: 101 leaves the brightness as it was.
    if (FBrightness == value || value < 0 || value > 100)
        return;
    FBrightness = value;
    PanelChanged(TPanelChange::Brightness);
}

void TPanelState::setAccessibleText(const QString& value)
{
    if (FAccessibleText == value)
        return;
    // The effective text is taken before the field changes and compared afterwards. The field can
    // change while accessibleText() still gives the same answer, and then there is nothing to
    // announce.
    const QString before = accessibleText();
    FAccessibleText = value;
    if (accessibleText() != before)
        PanelChanged(TPanelChange::AccessibleText);
}

void TPanelState::setShownText(const QString& value)
{
    if (FShownText == value)
        return;
    const QString before = accessibleText();
    FShownText = value;
    if (accessibleText() != before)
        PanelChanged(TPanelChange::AccessibleText);
}

void TPanelState::SetDefaultColors()
{
    SetBackGroundColor(PanneauDefaults::BackGroundColor);
    SetGridColor(PanneauDefaults::GridColor);
    SetSpotColor(PanneauDefaults::SpotColor);
}

QColor TPanelState::valueColor(int value) const
{
    return ColorToQColor(value == 0 ? FBackGroundColor : FValueColors.Color(value, FSpotColor));
}

// The position in the list is the data value. The list runs up to the highest value with a colour
// of its own, and gaps below it are filled by valueColor: if only 5 has one, the result holds six
// colours, for 0 to 5.
QList<QColor> TPanelState::valuePalette() const
{
    // Starting at 1 keeps the background and one lit colour in the list even when no value has a
    // colour of its own.
    int last = 1;
    for (int value = TValueColors::LastValue; value > 1; --value) {
        if (FValueColors.Has(value)) {
            last = value;
            break;
        }
    }
    QList<QColor> palette;
    palette.reserve(last + 1);
    for (int value = 0; value <= last; ++value)
        palette.append(valueColor(value));
    return palette;
}

void TPanelState::setValueColor(int value, const QColor& color)
{
    if (FValueColors.Set(value, QColorToColor(color)))
        PanelChanged(TPanelChange::ValueColors);
}

void TPanelState::clearValueColor(int value)
{
    if (FValueColors.Clear(value))
        PanelChanged(TPanelChange::ValueColors);
}

void TPanelState::clearValueColors()
{
    if (FValueColors.ClearAll())
        PanelChanged(TPanelChange::ValueColors);
}

// Only the pointer is stored, so the buffer must outlive its use here. There is no test for
// equality: binding the same buffer again still announces Data.
void TPanelState::BindData(std::uint8_t* data, std::int32_t width, std::int32_t height)
{
    FData = data;
    FDataWidth = width;
    FLastDataCol = LastIndex(width);
    FDataHeight = height;
    FLastDataRow = LastIndex(height);
    UpdateVisibleArea();
    PanelChanged(TPanelChange::Data);
}

bool TPanelState::RotateData(std::uint8_t direction)
{
    if (!FData)
        return false;
    RotateMatrix(FData, FDataWidth, FDataHeight, direction);
    return true;
}

// Must run after a change to any of the six fields read here, and before PanelChanged, since View
// and spotValue use the stored results without working them out again.
void TPanelState::UpdateVisibleArea()
{
    FLastVisibleCol = lastVisible(FColCount, FOffsetX, FDataWidth);
    FLastVisibleRow = lastVisible(FRowCount, FOffsetY, FDataHeight);
}

TPanelView TPanelState::View() const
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
    // This points into the state itself, so a view must not outlive it, and later changes to the
    // value colours show through an older view.
    view.ValueColors = &FValueColors;
    view.Shape = FSpotShape;
    view.UnlitColor = FUnlitColor;
    view.Glow = FGlow;
    view.Brightness = FBrightness;
    return view;
}

std::optional<QPoint> TPanelState::spotAt(const QPoint& pixel) const
{
    return PanelGeometry::spotAt(pixel, FColCount, FRowCount, FColWidth, FRowHeight);
}

// Returns the byte behind a spot, or -1, which no byte can be, when no data lies there.
int TPanelState::spotValue(int col, int row) const
{
    if (!FData || col < 0 || row < 0)
        return -1;
    // The spots that DrawSpots fills from data, and no others.
    const Span cols = dataSpan(FLastVisibleCol, FOffsetX, FDataWidth);
    const Span rows = dataSpan(FLastVisibleRow, FOffsetY, FDataHeight);
    if (col < cols.first || col > cols.last || row < rows.first || row > rows.last)
        return -1;
    // The sums are widened to 64 bits before multiplying, as a large matrix could overflow 32.
    // With offsets 4 and 2, a data width of 10, column 1 and row 3, the index is 5 * 10 + 5 = 55.
    return FData[(std::int64_t(FOffsetY) + row) * FDataWidth + std::int64_t(FOffsetX) + col];
}
