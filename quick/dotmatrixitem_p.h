#pragma once

#include <panneau/bytematrix.h>
#include <panneau/dotfont.h>
#include <panneau/marquee.h>
#include <panneau/panelrenderer.h>
#include <panneau/panelstate.h>

#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>

class TDotMatrixItem;
class TItemSurface;

// What a TDotMatrixItem holds, kept out of its installed header so that
// the item's size stays the same when the board gains a value. It is the
// host of the item's TPanelState: the state's rules call back into the
// item for its size, its picture and its signals.
class TDotMatrixItemPrivate final : public TPanelState
{
public:
    explicit TDotMatrixItemPrivate(TDotMatrixItem& item);
    ~TDotMatrixItemPrivate();

    using TPanelState::ApplyHeightRule;
    using TPanelState::ApplyWidthRule;
    using TPanelState::BindData;
    using TPanelState::RotateData;
    using TPanelState::SetDefaultColors;
    using TPanelState::SnapSizeToGrid;
    using TPanelState::View;

    // Asks for a full redraw of the surface before the next frame.
    void Redraw() override;
    void Paint();
    void DrawSpots();
    // Tells assistive technology the item's role and AccessibleText: when
    // the item is set up, or when the text changed.
    enum class AccessibleUpdate { SetUp, TextChanged };
    void UpdateAccessible(AccessibleUpdate update);
    // Binds a matrix and takes over `kept` (empty when the matrix is not
    // the item's); the marquee goes on only when it bound the matrix.
    enum class Source { Owner, Marquee };
    void Bind(std::uint8_t* data, std::int32_t width, std::int32_t height, TByteMatrix kept, Source source);
    void ClearText();

    TDotMatrixItem& Item;
    // A matrix the item owns (bytes from QML, a rendered text); Data()
    // points into it then.
    TByteMatrix Kept;
    QString Text;
    TDotFont Font { TDotFont::standard() };
    QUrl FontSource;
    // The item's picture, drawn by the panel's renderer and shown by the
    // scene graph: in full when something but the data changed, the spots
    // alone on a scroll step.
    std::unique_ptr<TItemSurface> Surface;
    bool NeedsPaint { true };
    bool SurfaceChanged { false };
    bool Polishing { false };
    // Last, so that it goes first: its end unbinds its matrix from a
    // whole item.
    std::unique_ptr<TMarquee> Marquee;

protected:
    void TakeWidth(int width) override;
    void TakeHeight(int height) override;
    void Announce(TPanelChange change) override;
    double HostWidth() const override;
    double HostHeight() const override;
};
