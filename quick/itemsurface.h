#pragma once

#include <panneau/canvas.h>

#include <QImage>
#include <QRegion>
#include <QSize>

struct TPanelView;

// The item's picture, kept in two images so that drawing never touches the
// one that the scene graph holds for its frame: that one would otherwise
// be copied before the first pixel could change. Drawing goes to the image
// the scene graph does not hold, which becomes the latest; handing the
// latest to the scene graph makes it the held one.
class TItemSurface
{
public:
    // The surface's logical size and device pixel ratio; a change drops
    // both pictures.
    void SetSize(const QSize& logical, qreal scale);
    bool IsEmpty() const { return FSize.isEmpty(); }
    QSizeF LogicalSize() const { return FSize; }

    // The state changed: neither image shows it any more.
    void Invalidate() { FWhole[0] = FWhole[1] = false; }
    // The whole panel, background, grid and spots.
    void Paint(const TPanelView& view);
    // The spots alone, onto an image that shows the rest already (an image
    // that does not gets the whole panel).
    void DrawSpots(const TPanelView& view);

    // The latest picture, for a scene graph that copies it.
    const QImage& Latest() const { return FImages[FLatest]; }
    // The latest picture, for a scene graph that keeps it until its next
    // frame: drawing goes to the other image from now on.
    const QImage& HoldLatest()
    {
        FHeld = FLatest;
        return FImages[FLatest];
    }

private:
    // The image to draw on, made when it is first needed.
    int Target();

    QSize FSize;
    qreal FScale { 1 };
    QImage FImages[2];
    bool FWhole[2] { false, false };
    int FLatest { 0 };
    // The image the scene graph holds; -1: none.
    int FHeld { -1 };
    QRegion FArea;
    TCanvas FCanvas;
};
