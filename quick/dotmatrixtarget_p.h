#pragma once

#include <panneau/matrixboard.h>

#include <QMetaObject>
#include <QPointer>

#include <cstdint>

class TDotMatrixItem;

// Lets a marquee or a sign drive a TDotMatrixItem: it binds the matrices
// they make, steps and shows the item as it would a widget. The item is
// reached through a guarded pointer: a sign declared inside its DotMatrix
// is deleted with the item's children, when the item itself is gone
// already and must not be called.
class TDotMatrixTarget final : public TMatrixBoard
{
public:
    explicit TDotMatrixTarget(TDotMatrixItem& item);
    ~TDotMatrixTarget() override;

    void BindMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height) noexcept override;
    void Step(Panneau::ScrollDirection direction) override;
    void StepBy(Panneau::ScrollDirection direction, std::int32_t count) override;
    int VisibleCols() const override;
    int VisibleRows() const override;
    void ShowText(const QString& text) noexcept override;
    void Present() override;
    QObject* Identity() const override;
    QList<QColor> Palette() const override;

private:
    QPointer<TDotMatrixItem> FItem;
    std::uint8_t* FBound { nullptr };
    QMetaObject::Connection FColsChanged;
    QMetaObject::Connection FRowsChanged;
};
