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

    void bindMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height) noexcept override;
    void step(Panneau::ScrollDirection direction) override;
    void stepBy(Panneau::ScrollDirection direction, std::int32_t count) override;
    int visibleCols() const override;
    int visibleRows() const override;
    void showText(const QString& text) noexcept override;
    void present() override;
    QObject* identity() const override;
    QList<QColor> palette() const override;

private:
    QPointer<TDotMatrixItem> FItem;
    std::uint8_t* FBound { nullptr };
    QMetaObject::Connection FColsChanged;
    QMetaObject::Connection FRowsChanged;
};
