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
    FColsChanged = QObject::connect(&item, &TDotMatrixItem::colCountChanged, [this] { tellResized(); });
    FRowsChanged = QObject::connect(&item, &TDotMatrixItem::rowCountChanged, [this] { tellResized(); });
}

TDotMatrixTarget::~TDotMatrixTarget()
{
    QObject::disconnect(FColsChanged);
    QObject::disconnect(FRowsChanged);
}

QObject* TDotMatrixTarget::identity() const
{
    return FItem.data();
}

std::unique_ptr<TMatrixBoard> makeMatrixBoard(TDotMatrixItem* item)
{
    return std::make_unique<TDotMatrixTarget>(*item);
}

void TDotMatrixTarget::bindMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height) noexcept
{
    if (!FItem)
        return;
    // Unbinding leaves alone a matrix that someone else bound since.
    if (!data && FItem->data() != FBound)
        return;
    FItem->d->ClearText();
    FItem->d->Bind(data, width, height, TByteMatrix(), TDotMatrixItemPrivate::Source::Marquee);
    FBound = data;
}

void TDotMatrixTarget::step(Panneau::ScrollDirection direction)
{
    // The item's own step, which lets a failure through to the driver that
    // reports it.
    if (FItem && FItem->d->RotateData(std::uint8_t(direction)))
        FItem->d->DrawSpots();
}

void TDotMatrixTarget::stepBy(Panneau::ScrollDirection direction, std::int32_t count)
{
    if (!FItem || !FItem->data() || count <= 0)
        return;
    // Drawn once for all the steps, as one frame.
    for (std::int32_t i = 0; i < count; ++i)
        RotateMatrix(FItem->data(), FItem->dataWidth(), FItem->dataHeight(), direction);
    FItem->d->DrawSpots();
}

void TDotMatrixTarget::present()
{
    if (FItem)
        FItem->d->DrawSpots();
}

QList<QColor> TDotMatrixTarget::palette() const
{
    return FItem ? FItem->valuePalette() : QList<QColor>();
}

int TDotMatrixTarget::visibleCols() const
{
    return FItem ? FItem->colCount() : 0;
}

int TDotMatrixTarget::visibleRows() const
{
    return FItem ? FItem->rowCount() : 0;
}

void TDotMatrixTarget::showText(const QString& text) noexcept
{
    if (FItem)
        SafeDispatch([&] { FItem->setShownText(text); });
}
