#include "dotmatrixtarget.h"

#include <panneau/dispatch.h>
#include <panneau/dotmatrixitem.h>

void TDotMatrixTarget::BindMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height) noexcept
{
    // Unbinding leaves alone a matrix that someone else bound since.
    if (!data && FItem.Data() != FBound)
        return;
    FItem.ClearText();
    FItem.Bind(data, width, height, TByteMatrix(), TDotMatrixItem::Source::Marquee);
    FBound = data;
}

void TDotMatrixTarget::Step(Panneau::ScrollDirection direction)
{
    FItem.ScrollData(direction);
}

void TDotMatrixTarget::Present()
{
    FItem.DrawSpots();
}

int TDotMatrixTarget::VisibleCols() const
{
    return FItem.ColCount();
}

int TDotMatrixTarget::VisibleRows() const
{
    return FItem.RowCount();
}

void TDotMatrixTarget::ShowText(const QString& text) noexcept
{
    SafeDispatch([&] { FItem.SetShownText(text); });
}
