/*
 * Passes matrices, steps and texts on to an item, doing nothing or reporting zero size once the
 * item is gone. FBound keeps the last matrix bound here, so that unbinding can tell it from
 * another's.
 */
#include "dotmatrixtarget.h"

#include <panneau/dispatch.h>
#include <panneau/dotmatrixitem.h>

TDotMatrixTarget::TDotMatrixTarget(TDotMatrixItem& item)
    : FItem(&item)
{
}

void TDotMatrixTarget::BindMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height) noexcept
{
    if (!FItem)
        return;
    // Unbinding leaves alone a matrix that someone else bound since.
    if (!data && FItem->Data() != FBound)
        return;
    FItem->ClearText();
    // Bound as Source::Marquee, the matrix lets the item's marquee go on.
    FItem->Bind(data, width, height, TByteMatrix(), TDotMatrixItem::Source::Marquee);
    FBound = data;
}

void TDotMatrixTarget::Step(Panneau::ScrollDirection direction)
{
    if (FItem)
        FItem->ScrollData(direction);
}

void TDotMatrixTarget::Present()
{
    if (FItem)
        FItem->DrawSpots();
}

int TDotMatrixTarget::VisibleCols() const
{
    return FItem ? FItem->ColCount() : 0;
}

int TDotMatrixTarget::VisibleRows() const
{
    return FItem ? FItem->RowCount() : 0;
}

void TDotMatrixTarget::ShowText(const QString& text) noexcept
{
    if (FItem)
        SafeDispatch([&] { FItem->SetShownText(text); });
}
