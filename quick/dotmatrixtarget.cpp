#include "dotmatrixtarget_p.h"

#include "dotmatrixitem_p.h"

#include <panneau/dispatch.h>
#include <panneau/dotmatrixitem.h>
#include <panneau/matrixrotation.h>

using namespace Panneau;

TDotMatrixTarget::TDotMatrixTarget(TDotMatrixItem& item)
    : FItem(&item)
{
    // The item's spots change with its counts, which tell the driver to lay
    // its matrix out again at once.
    FColsChanged = QObject::connect(&item, &TDotMatrixItem::colCountChanged, [this] { TellResized(); });
    FRowsChanged = QObject::connect(&item, &TDotMatrixItem::rowCountChanged, [this] { TellResized(); });
}

TDotMatrixTarget::~TDotMatrixTarget()
{
    QObject::disconnect(FColsChanged);
    QObject::disconnect(FRowsChanged);
}

QObject* TDotMatrixTarget::Identity() const
{
    return FItem.data();
}

std::unique_ptr<TMatrixBoard> MakeMatrixBoard(TDotMatrixItem* item)
{
    return std::make_unique<TDotMatrixTarget>(*item);
}

void TDotMatrixTarget::BindMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height) noexcept
{
    if (!FItem)
        return;
    // Unbinding leaves alone a matrix that someone else bound since.
    if (!data && FItem->Data() != FBound)
        return;
    FItem->d->ClearText();
    FItem->d->Bind(data, width, height, TByteMatrix(), TDotMatrixItemPrivate::Source::Marquee);
    FBound = data;
}

void TDotMatrixTarget::Step(Panneau::ScrollDirection direction)
{
    if (FItem)
        FItem->ScrollData(direction);
}

void TDotMatrixTarget::StepBy(Panneau::ScrollDirection direction, std::int32_t count)
{
    if (!FItem || !FItem->Data() || count <= 0)
        return;
    // Drawn once for all the steps, as one frame.
    for (std::int32_t i = 0; i < count; ++i)
        RotateMatrix(FItem->Data(), FItem->DataWidth(), FItem->DataHeight(), direction);
    FItem->d->DrawSpots();
}

void TDotMatrixTarget::Present()
{
    if (FItem)
        FItem->d->DrawSpots();
}

QList<QColor> TDotMatrixTarget::Palette() const
{
    return FItem ? FItem->ValuePalette() : QList<QColor>();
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
