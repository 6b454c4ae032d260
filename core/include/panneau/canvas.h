#pragma once

#include <panneau/color.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <algorithm>
#include <climits>
#include <vector>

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

    void FillRect(const TRect& rect)
    {
        // The common case, a rectangle wholly inside a rectangular clip at
        // a device pixel ratio of 1, is written at once, row by row.
        if (FDirect.Holds(rect))
            FillDirect(rect, FBrush.Pixel());
        else
            FillRectClipped(rect.Left, rect.Top, rect.Right, rect.Bottom, FBrush.Pixel());
    }

    // Fills a run of rectangles that all measure `width` x `height` pixels
    // and all lie inside `bounds`, the smallest rectangle enclosing every
    // one of them. `draw` is called once with a filler; for each rectangle
    // it sets the filler's colour (a pixel from ColorToPixel) and fills the
    // rectangle at (left, top) through it:
    //
    //     canvas.FillRects(bounds, 4, 4, [&](auto& filler) {
    //         filler.SetColor(pixel);
    //         filler.Fill(left, top);
    //     });
    //
    // Each rectangle is filled exactly as FillRect would fill it. What stays
    // the same over the run is settled once instead of per rectangle: the
    // surface, whether the run can be written straight into its rows (when
    // `bounds` lies inside a one-rectangle clip at a device pixel ratio of
    // 1), the code for the rectangles' width, and the drawn area, which is
    // widened by `bounds` at once. Anywhere else each rectangle is clipped
    // on its own. The brush is left as it was.
    template <class Draw>
    void FillRects(const TRect& bounds, int width, int height, Draw&& draw)
    {
        EnsureSurface();
        if (width <= 0 || height <= 0 || !FDirect.Holds(bounds)) {
            ClippedFiller filler(*this, width, height);
            draw(filler);
            return;
        }
        FDrawn.Include(bounds);
        switch (width) {
        case 1: RunDirect<1>(width, height, draw); break;
        case 2: RunDirect<2>(width, height, draw); break;
        case 3: RunDirect<3>(width, height, draw); break;
        case 4: RunDirect<4>(width, height, draw); break;
        default: RunDirect<0>(width, height, draw); break;
        }
    }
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
    bool IsBound() const { return FImage != nullptr; }
    // Logical bounding rectangle of everything drawn since the last call.
    QRect TakeDrawnRect();

protected:
    // Called before each drawing operation while unbound, so that a control
    // canvas can take a surface on demand (or refuse with an error).
    virtual void RequireSurface() {}

private:
    // Where rows can be written without clipping: the clip box, when the
    // clip is a single rectangle and logical pixels are device pixels;
    // otherwise empty, so that it holds no rectangle.
    struct DirectArea
    {
        int Left { 0 };
        int Top { 0 };
        int Right { 0 };
        int Bottom { 0 };
        bool Holds(const TRect& r) const
        {
            return r.Left >= Left && r.Top >= Top && r.Right <= Right && r.Bottom <= Bottom && r.Left < r.Right && r.Top < r.Bottom;
        }
    };

    // The bounding box of what was drawn, kept as plain edges so that
    // each fill only widens four numbers.
    struct DrawnBounds
    {
        int Left { INT_MAX };
        int Top { INT_MAX };
        int Right { INT_MIN };
        int Bottom { INT_MIN };
        // Plain comparisons: after the first few fills they rarely widen
        // anything, and they keep the compiler from packing the edges into
        // vector registers on every fill.
        void Include(const TRect& r)
        {
            if (r.Left < Left)
                Left = r.Left;
            if (r.Top < Top)
                Top = r.Top;
            if (r.Right > Right)
                Right = r.Right;
            if (r.Bottom > Bottom)
                Bottom = r.Bottom;
        }
        QRect ToQRect() const { return Left < Right && Top < Bottom ? QRect(Left, Top, Right - Left, Bottom - Top) : QRect(); }
    };

    void FillDirect(const TRect& rect, QRgb pixel)
    {
        uchar* const first = FBits + qsizetype(rect.Top) * FStride + qsizetype(rect.Left) * 4;
        const int rows = rect.Bottom - rect.Top;
        // Small rectangles (a panel's spots) take a few fixed stores per
        // row; a general fill loop would spend more on its set-up.
        switch (rect.Right - rect.Left) {
        case 1: FillRows<1>(first, FStride, rows, 1, pixel); break;
        case 2: FillRows<2>(first, FStride, rows, 2, pixel); break;
        case 3: FillRows<3>(first, FStride, rows, 3, pixel); break;
        case 4: FillRows<4>(first, FStride, rows, 4, pixel); break;
        default: FillRows<0>(first, FStride, rows, rect.Right - rect.Left, pixel); break;
        }
        FDrawn.Include(rect);
    }
    // `Width` 0 takes the width from `width`; any other is the width.
    template <int Width>
    static void FillRow(uchar* row, int width, QRgb pixel)
    {
        std::fill_n(reinterpret_cast<QRgb*>(row), Width > 0 ? Width : width, pixel);
    }
    // `Height` 0 takes the number of rows from `rows`; any other is it.
    template <int Width, int Height = 0>
    static void FillRows(uchar* row, qsizetype stride, int rows, int width, QRgb pixel)
    {
        if constexpr (Height > 0) {
            for (int i = 0; i < Height; ++i, row += stride)
                FillRow<Width>(row, width, pixel);
            return;
        }
        // Up to four rows, a small spot's height, are written one after the
        // other without a loop: for a spot of 4 x 4 pixels the loop's own
        // counting would cost as much as its stores.
        switch (rows) {
        case 4: FillRow<Width>(row, width, pixel); row += stride; [[fallthrough]];
        case 3: FillRow<Width>(row, width, pixel); row += stride; [[fallthrough]];
        case 2: FillRow<Width>(row, width, pixel); row += stride; [[fallthrough]];
        case 1: FillRow<Width>(row, width, pixel); break;
        default:
            for (; rows > 0; --rows, row += stride)
                FillRow<Width>(row, width, pixel);
            break;
        }
    }

    // The fillers that FillRects hands out. The direct one writes into the
    // surface's rows; the clipped one takes FillRect's general path.
    template <int Width, int Height>
    class DirectFiller
    {
    public:
        DirectFiller(uchar* bits, qsizetype stride, int width, int height)
            : FBits(bits), FStride(stride), FWidth(width), FHeight(height) {}
        void SetColor(QRgb pixel) { FPixel = pixel; }
        void Fill(int left, int top)
        {
            FillRows<Width, Height>(FBits + qsizetype(top) * FStride + qsizetype(left) * 4, FStride, FHeight, FWidth, FPixel);
        }

    private:
        uchar* FBits;
        qsizetype FStride;
        int FWidth;
        int FHeight;
        QRgb FPixel { 0 };
    };
    class ClippedFiller
    {
    public:
        ClippedFiller(TCanvas& canvas, int width, int height) : FCanvas(canvas), FWidth(width), FHeight(height) {}
        void SetColor(QRgb pixel) { FPixel = pixel; }
        void Fill(int left, int top) { FCanvas.FillRectClipped(left, top, left + FWidth, top + FHeight, FPixel); }

    private:
        TCanvas& FCanvas;
        int FWidth;
        int FHeight;
        QRgb FPixel { 0 };
    };
    // The rectangles' width and height become constants of the filler
    // where they are small, so that a fill is a fixed run of stores.
    template <int Width, class Draw>
    void RunDirect(int width, int height, Draw& draw)
    {
        if constexpr (Width > 0) {
            switch (height) {
            case 1: RunDirectSized<Width, 1>(width, height, draw); return;
            case 2: RunDirectSized<Width, 2>(width, height, draw); return;
            case 3: RunDirectSized<Width, 3>(width, height, draw); return;
            case 4: RunDirectSized<Width, 4>(width, height, draw); return;
            default: break;
            }
        }
        RunDirectSized<Width, 0>(width, height, draw);
    }
    template <int Width, int Height, class Draw>
    void RunDirectSized(int width, int height, Draw& draw)
    {
        DirectFiller<Width, Height> filler(FBits, FStride, width, height);
        draw(filler);
    }

    // The edges one by one, so that a caller's rectangle need not be
    // stored to memory for the rare call.
    void FillRectClipped(int left, int top, int right, int bottom, QRgb pixel);
    void FillDevice(QRect deviceRect, QRgb pixel);
    void FillLogical(const QRect& logical, QRgb pixel);
    void EnsureSurface();

    TBrush FBrush { clWhite };
    TPen FPen { clBlack };
    QPoint FPenPos;
    QImage* FImage { nullptr };
    uchar* FBits { nullptr };
    qsizetype FStride { 0 };
    qreal FScale { 1 };
    QRegion FClip;
    std::vector<QRect> FDeviceClip;
    DirectArea FDirect;
    DrawnBounds FDrawn;
};
