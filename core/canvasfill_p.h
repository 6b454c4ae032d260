#pragma once

#include <panneau/canvas.h>

#include <algorithm>

// The canvas's fast path: filling runs of equal small rectangles, a panel's
// spots, straight into the surface's rows with a fixed run of stores per
// rectangle. Only the core's own drawing code uses it; callers outside the
// core fill through TCanvas::FillRect.
class TCanvasFill
{
public:
    // Fills a run of rectangles that all measure `width` x `height` pixels
    // and all lie inside `bounds`, the smallest rectangle enclosing every
    // one of them. `draw` is called once with a filler; for each rectangle
    // it sets the filler's colour (a pixel from ColorToPixel) and fills the
    // rectangle at (left, top) through it:
    //
    //     TCanvasFill::FillRects(canvas, bounds, 4, 4, [&](auto& filler) {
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
    static void FillRects(TCanvas& canvas, const TRect& bounds, int width, int height, Draw&& draw)
    {
        canvas.EnsureSurface();
        if (width <= 0 || height <= 0 || !canvas.FDirect.Holds(bounds)) {
            ClippedFiller filler(canvas, width, height);
            draw(filler);
            return;
        }
        canvas.FDrawn.Include(bounds);
        switch (width) {
        case 1: RunDirect<1>(canvas, width, height, draw); break;
        case 2: RunDirect<2>(canvas, width, height, draw); break;
        case 3: RunDirect<3>(canvas, width, height, draw); break;
        case 4: RunDirect<4>(canvas, width, height, draw); break;
        default: RunDirect<0>(canvas, width, height, draw); break;
        }
    }

    // One rectangle inside the direct area, written into the rows.
    static void FillDirect(TCanvas& canvas, const TRect& rect, QRgb pixel)
    {
        uchar* const first = canvas.FBits + qsizetype(rect.Top) * canvas.FStride + qsizetype(rect.Left) * 4;
        const int rows = rect.Bottom - rect.Top;
        // Small rectangles (a panel's spots) take a few fixed stores per
        // row; a general fill loop would spend more on its set-up.
        switch (rect.Right - rect.Left) {
        case 1: FillRows<1>(first, canvas.FStride, rows, 1, pixel); break;
        case 2: FillRows<2>(first, canvas.FStride, rows, 2, pixel); break;
        case 3: FillRows<3>(first, canvas.FStride, rows, 3, pixel); break;
        case 4: FillRows<4>(first, canvas.FStride, rows, 4, pixel); break;
        default: FillRows<0>(first, canvas.FStride, rows, rect.Right - rect.Left, pixel); break;
        }
        canvas.FDrawn.Include(rect);
    }

private:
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
    static void RunDirect(TCanvas& canvas, int width, int height, Draw& draw)
    {
        if constexpr (Width > 0) {
            switch (height) {
            case 1: RunDirectSized<Width, 1>(canvas, width, height, draw); return;
            case 2: RunDirectSized<Width, 2>(canvas, width, height, draw); return;
            case 3: RunDirectSized<Width, 3>(canvas, width, height, draw); return;
            case 4: RunDirectSized<Width, 4>(canvas, width, height, draw); return;
            default: break;
            }
        }
        RunDirectSized<Width, 0>(canvas, width, height, draw);
    }

    template <int Width, int Height, class Draw>
    static void RunDirectSized(TCanvas& canvas, int width, int height, Draw& draw)
    {
        DirectFiller<Width, Height> filler(canvas.FBits, canvas.FStride, width, height);
        draw(filler);
    }
};
