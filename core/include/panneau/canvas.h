#pragma once

#include <panneau/color.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <memory>

namespace Panneau {

struct TCanvasData;

// A rectangle as the drawing API takes it: right and bottom edges excluded.
struct TRect
{
    int Left { 0 };
    int Top { 0 };
    int Right { 0 };
    int Bottom { 0 };

    friend bool operator==(const TRect& a, const TRect& b)
    {
        return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
    }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect FromQRect(const QRect& r) { return { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() }; }
};

// The device pixels that a logical rectangle covers at `scale`: those
// between its rounded edges. The canvas and whatever copies its surface to
// the screen must agree on this.
QRect DeviceRect(const QRect& logical, qreal scale);

// The pixel that drawing in `color` writes on a surface, a system colour
// resolved to its current value. Plain RGB is converted inline: callers
// convert a colour before every fill, so this has to cost next to nothing.
inline QRgb ColorToPixel(TColor color)
{
    if (Q_LIKELY(color >= 0))
        return 0xFF000000u | QRgb(color & 0xFF) << 16 | QRgb(color & 0xFF00) | QRgb(color >> 16 & 0xFF);
    return ColorToRgb(color) | 0xFF000000u;
}

// The colour that later fills or lines use. Setting it resolves a system
// colour to its current value, as making a brush or pen would.
class TColorTool
{
public:
    explicit TColorTool(TColor color) { SetColor(color); }
    TColor Color() const { return FColor; }
    void SetColor(TColor color)
    {
        FColor = color;
        FPixel = ColorToPixel(color);
    }
    QRgb Pixel() const { return FPixel; }

private:
    TColor FColor;
    QRgb FPixel;
};

using TBrush = TColorTool;
using TPen = TColorTool;

// Draws on a surface image in logical pixel coordinates: solid rectangle
// fills, one-pixel lines and the clip box. Rectangles exclude their right
// and bottom edges and lines their end point. Fills are written straight
// into the image's rows; at a device pixel ratio above 1 each logical
// pixel covers the device pixels between its rounded edges.
class TCanvas
{
public:
    TCanvas();
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBrush* Brush() { return &FBrush; }
    TPen* Pen() { return &FPen; }

    void FillRect(const TRect& rect);

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    QPoint PenPos() const { return FPenPos; }
    // The smallest rectangle that encloses all that drawing can reach now.
    TRect ClipRect();

    // Binds the canvas to `image` (ARGB32 premultiplied, its device pixel
    // ratio giving the scale), drawing only inside `clip`, in logical
    // coordinates. The image must stay unshared and unresized while the
    // canvas is bound to it. Unbind detaches it again.
    void Bind(QImage* image, const QRegion& clip);
    void Unbind();
    bool IsBound() const;
    // Logical bounding rectangle of everything drawn since the last call.
    QRect TakeDrawnRect();

    // Takes a drawing surface when the canvas has none (RequireSurface).
    void EnsureSurface();
    // The canvas's private data, for the core's fast path
    // (canvasfill_p.h), which draws on the bound surface through it; the
    // type is opaque to everyone else.
    TCanvasData& DataPtr() const { return *D; }

protected:
    // Called before each drawing operation while unbound, so that a control
    // canvas can take a surface on demand (or refuse with an error).
    virtual void RequireSurface() {}

private:

    TBrush FBrush { clWhite };
    TPen FPen { clBlack };
    QPoint FPenPos;
    std::unique_ptr<TCanvasData> D;
};

}
