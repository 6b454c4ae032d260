#pragma once

#include <panneau/marquee.h>

#include <cstdint>

class TDotMatrixItem;

// Lets a marquee or a sign drive a TDotMatrixItem: it binds the matrices the marquee
// makes and steps the item as it would step a widget.
class TDotMatrixTarget final : public TMarqueeTarget
{
public:
    explicit TDotMatrixTarget(TDotMatrixItem& item) : FItem(item) {}

    void BindMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height) noexcept override;
    void Step(Panneau::ScrollDirection direction) override;
    int VisibleCols() const override;
    int VisibleRows() const override;
    void ShowText(const QString& text) noexcept override;
    void Present() override;

private:
    TDotMatrixItem& FItem;
    std::uint8_t* FBound { nullptr };
};
