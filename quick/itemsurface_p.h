#pragma once

#include <panneau/canvas.h>

#include <QImage>
#include <QRegion>
#include <QSize>

#include <memory>

namespace Panneau {
struct TPanelView;
}

// The item's picture, shared with the scene graph node that shows it.
//
// Where the scene graph draws on the item's own thread (Qt's software
// scene graph by default), nothing draws on the picture while the scene
// graph reads it, so the item draws on the very image the node shows: no
// copy, and one image that stays warm in the caches. Where the scene graph
// draws on a thread of its own, the item may draw while it reads, so the
// image handed over is set apart and drawing goes to a second one until
// the next hand-over.
class TItemSurface
{
public:
    // The surface's logical size and device pixel ratio; a change drops
    // both pictures (a node keeps the image it was given).
    void SetSize(const QSize& logical, qreal scale);
    bool IsEmpty() const { return FSize.isEmpty(); }
    QSizeF LogicalSize() const { return FSize; }

    // The state changed: neither image shows it any more.
    void Invalidate() { FWhole[0] = FWhole[1] = false; }
    // The whole panel, background, grid and spots.
    void Paint(const Panneau::TPanelView& view);
    // The spots alone, onto an image that shows the rest already (an image
    // that does not gets the whole panel).
    void DrawSpots(const Panneau::TPanelView& view);

    // The latest picture; null before the first paint.
    const QImage* Latest() const { return FImages[FLatest].get(); }
    // The latest picture for a node that keeps it. `apart`: the node reads
    // it on another thread, so drawing goes to the other image from now on.
    std::shared_ptr<const QImage> Share(bool apart)
    {
        FHeld = apart ? FLatest : -1;
        return FImages[FLatest];
    }

private:
    // The image to draw on, made when it is first needed; -1 when it
    // cannot be had.
    int Target();

    QSize FSize;
    qreal FScale { 1 };
    std::shared_ptr<QImage> FImages[2];
    bool FWhole[2] { false, false };
    int FLatest { 0 };
    // The image set apart for a node that reads it on another thread; -1: none.
    int FHeld { -1 };
    QRegion FArea;
    Panneau::TCanvas FCanvas;
};
