#pragma once

#include "dotmatrixtarget.h"

#include <panneau/dotmatrixitem.h>

#include <QPointer>

// A Qt Quick item as a sign's board, reached through a guarded pointer: a
// sign declared inside its DotMatrix is deleted with the item's children,
// when the item itself is gone already and must not be called.
class TItemBoard final : public TMarqueeTarget
{
public:
    explicit TItemBoard(TDotMatrixItem& item) : FItem(&item), FTarget(item) {}

    void BindMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height) noexcept override
    {
        if (FItem)
            FTarget.BindMatrix(data, width, height);
    }
    void Step(Panneau::ScrollDirection direction) override
    {
        if (FItem)
            FTarget.Step(direction);
    }
    int VisibleCols() const override { return FItem ? FTarget.VisibleCols() : 0; }
    int VisibleRows() const override { return FItem ? FTarget.VisibleRows() : 0; }
    void Present() override
    {
        if (FItem)
            FTarget.Present();
    }
    void ShowText(const QString& text) noexcept override
    {
        if (FItem)
            FTarget.ShowText(text);
    }

private:
    QPointer<TDotMatrixItem> FItem;
    TDotMatrixTarget FTarget;
};
