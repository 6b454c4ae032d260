#pragma once

#include <panneau/canvas.h>

#include "spotstamps_p.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace Panneau {

// What a canvas knows of the surface it is bound to, kept out of the
// installed header: the fast path below reads it on every run of fills.
struct TCanvasData
{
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

    // Fills a device rectangle, clipped to the device clip.
    void FillDevice(QRect deviceRect, QRgb pixel);
    // Fills a logical rectangle, clipped, and widens the drawn area.
    void FillLogical(const QRect& logical, QRgb pixel);

    QImage* Image { nullptr };
    uchar* Bits { nullptr };
    qsizetype Stride { 0 };
    qreal Scale { 1 };
    QRegion Clip;
    std::vector<QRect> DeviceClip;
    DirectArea Direct;
    DrawnBounds Drawn;
    // The LED look's spot pictures of the panels drawn on this canvas. A
    // cache of the canvas's own rather than the thread's: the core is
    // linked twice (into the Qt Quick library and into the program), and
    // what it keeps outside its objects would be kept twice. One set per
    // spot size: at a fractional scale spots are of up to four sizes, one
    // device pixel wider or taller than the others.
    TSpotStamps Stamps[4];
};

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
        if (width <= 0 || height <= 0 || !canvas.DataPtr().Direct.Holds(bounds)) {
            ClippedFiller filler(canvas, width, height);
            draw(filler);
            return;
        }
        canvas.DataPtr().Drawn.Include(bounds);
        switch (width) {
        case 1: RunDirect<1>(canvas, width, height, draw); break;
        case 2: RunDirect<2>(canvas, width, height, draw); break;
        case 3: RunDirect<3>(canvas, width, height, draw); break;
        case 4: RunDirect<4>(canvas, width, height, draw); break;
        default: RunDirect<0>(canvas, width, height, draw); break;
        }
    }

    // One rectangle anywhere, clipped; the edges one by one, so that a
    // caller's rectangle need not be stored to memory for the rare call.
    static void FillClipped(TCanvas& canvas, int left, int top, int right, int bottom, QRgb pixel);

    // One rectangle inside the direct area, written into the rows.
    static void FillDirect(TCanvas& canvas, const TRect& rect, QRgb pixel)
    {
        uchar* const first = canvas.DataPtr().Bits + qsizetype(rect.Top) * canvas.DataPtr().Stride + qsizetype(rect.Left) * 4;
        const int rows = rect.Bottom - rect.Top;
        // Small rectangles (a panel's spots) take a few fixed stores per
        // row; a general fill loop would spend more on its set-up.
        switch (rect.Right - rect.Left) {
        case 1: FillRows<1>(first, canvas.DataPtr().Stride, rows, 1, pixel); break;
        case 2: FillRows<2>(first, canvas.DataPtr().Stride, rows, 2, pixel); break;
        case 3: FillRows<3>(first, canvas.DataPtr().Stride, rows, 3, pixel); break;
        case 4: FillRows<4>(first, canvas.DataPtr().Stride, rows, 4, pixel); break;
        default: FillRows<0>(first, canvas.DataPtr().Stride, rows, rect.Right - rect.Left, pixel); break;
        }
        canvas.DataPtr().Drawn.Include(rect);
    }

    // The spot pictures that drawing on the canvas keeps, of the spots
    // `wider` and `taller` than the narrowest by a device pixel.
    static TSpotStamps& SpotStamps(TCanvas& canvas, bool wider = false, bool taller = false)
    {
        return canvas.DataPtr().Stamps[int(wider) + 2 * int(taller)];
    }

    // The canvas's device pixels per logical pixel, its surface taken first.
    static qreal Scale(TCanvas& canvas)
    {
        canvas.EnsureSurface();
        return canvas.DataPtr().Scale;
    }

    // Fills a rectangle given in device pixels, clipped; for drawing that
    // has to land on whole device pixels at any scale (a grid whose lines
    // are all equally thick).
    static void FillDeviceRect(TCanvas& canvas, const QRect& device, QRgb pixel)
    {
        canvas.EnsureSurface();
        canvas.DataPtr().FillDevice(device, pixel);
        IncludeDevice(canvas, device);
    }

    // Copies a run of images of `width` x `height` pixels (a panel's
    // spots in the LED look, each picture drawn once beforehand) to
    // positions in device pixels, all inside `bounds`. As with FillRects,
    // `draw` is called once with a copier; for each image it names the
    // pixels (row by row, `width` to a row, opaque) and copies them to
    // (left, top):
    //
    //     TCanvasFill::CopyImages(canvas, bounds, 4, 4, [&](auto& copier) {
    //         copier.SetImage(pixels);
    //         copier.Copy(left, top);
    //     });
    //
    // When `bounds` lies inside a one-rectangle clip the rows are copied
    // straight, at any scale; otherwise each image is clipped on its own.
    template <class Draw>
    static void CopyImages(TCanvas& canvas, const QRect& bounds, int width, int height, Draw&& draw)
    {
        canvas.EnsureSurface();
        if (width <= 0 || height <= 0 || bounds.isEmpty())
            return;
        IncludeDevice(canvas, bounds);
        if (canvas.DataPtr().DeviceClip.size() != 1 || !canvas.DataPtr().DeviceClip.front().contains(bounds)) {
            ClippedCopier copier(canvas, width, height);
            draw(copier);
            return;
        }
        switch (width) {
        case 1: RunCopier<1>(canvas, width, height, draw); break;
        case 2: RunCopier<2>(canvas, width, height, draw); break;
        case 3: RunCopier<3>(canvas, width, height, draw); break;
        case 4: RunCopier<4>(canvas, width, height, draw); break;
        case 5: RunCopier<5>(canvas, width, height, draw); break;
        case 6: RunCopier<6>(canvas, width, height, draw); break;
        case 8: RunCopier<8>(canvas, width, height, draw); break;
        default: RunCopier<0>(canvas, width, height, draw); break;
        }
    }

    // As CopyImages, for images `width` or `width` + 1 pixels wide and of
    // any height: the copier takes each image's pixels and size with its
    // position,
    //
    //     copier.Copy(pixels, left, top, width, height);
    //
    // and every image lies inside `bounds`.
    template <class Draw>
    static void CopySizedImages(TCanvas& canvas, const QRect& bounds, int width, Draw&& draw)
    {
        canvas.EnsureSurface();
        if (bounds.isEmpty())
            return;
        IncludeDevice(canvas, bounds);
        const bool direct = canvas.DataPtr().DeviceClip.size() == 1 && canvas.DataPtr().DeviceClip.front().contains(bounds);
        switch (width) {
        case 1: RunSizedCopier<1>(canvas, direct, draw); break;
        case 2: RunSizedCopier<2>(canvas, direct, draw); break;
        case 3: RunSizedCopier<3>(canvas, direct, draw); break;
        case 4: RunSizedCopier<4>(canvas, direct, draw); break;
        case 5: RunSizedCopier<5>(canvas, direct, draw); break;
        case 6: RunSizedCopier<6>(canvas, direct, draw); break;
        case 7: RunSizedCopier<7>(canvas, direct, draw); break;
        default: RunSizedCopier<0>(canvas, direct, draw); break;
        }
    }

private:
    // Widens the drawn area by the logical pixels that a device rectangle
    // touches, within the clip box.
    static void IncludeDevice(TCanvas& canvas, const QRect& device)
    {
        const qreal scale = canvas.DataPtr().Scale;
        const int left = int(std::floor(device.left() / scale));
        const int top = int(std::floor(device.top() / scale));
        const int right = int(std::ceil((device.left() + device.width()) / scale));
        const int bottom = int(std::ceil((device.top() + device.height()) / scale));
        const QRect drawn = QRect(left, top, right - left, bottom - top) & canvas.DataPtr().Clip.boundingRect();
        if (!drawn.isEmpty())
            canvas.DataPtr().Drawn.Include(TRect::FromQRect(drawn));
    }

    // The copiers that CopyImages hands out: the direct one writes rows
    // with no clipping, the clipped one each image against each clip box.
    template <int Width>
    class DirectCopier
    {
    public:
        DirectCopier(uchar* bits, qsizetype stride, int width, int height)
            : FBits(bits), FStride(stride), FWidth(width), FHeight(height) {}
        void SetImage(const QRgb* pixels) { FPixels = pixels; }
        void Copy(int left, int top)
        {
            uchar* row = FBits + qsizetype(top) * FStride + qsizetype(left) * 4;
            const QRgb* from = FPixels;
            const int width = Width > 0 ? Width : FWidth;
            for (int y = 0; y < FHeight; ++y, row += FStride, from += width)
                std::copy_n(from, width, reinterpret_cast<QRgb*>(row));
        }

    private:
        uchar* FBits;
        qsizetype FStride;
        int FWidth;
        int FHeight;
        const QRgb* FPixels { nullptr };
    };

    class ClippedCopier
    {
    public:
        ClippedCopier(TCanvas& canvas, int width, int height) : FCanvas(canvas), FWidth(width), FHeight(height) {}
        void SetImage(const QRgb* pixels) { FPixels = pixels; }
        void Copy(int left, int top)
        {
            const QRect image(left, top, FWidth, FHeight);
            for (const QRect& clip : FCanvas.DataPtr().DeviceClip) {
                const QRect r = image & clip;
                if (r.isEmpty())
                    continue;
                uchar* row = FCanvas.DataPtr().Bits + qsizetype(r.top()) * FCanvas.DataPtr().Stride + qsizetype(r.left()) * 4;
                const QRgb* from = FPixels + qsizetype(r.top() - top) * FWidth + (r.left() - left);
                for (int y = 0; y < r.height(); ++y, row += FCanvas.DataPtr().Stride, from += FWidth)
                    std::copy_n(from, r.width(), reinterpret_cast<QRgb*>(row));
            }
        }

    private:
        TCanvas& FCanvas;
        int FWidth;
        int FHeight;
        const QRgb* FPixels { nullptr };
    };

    // The copier of CopySizedImages: rows straight into the surface when
    // the run lies inside a one-rectangle clip, else clipped image by image.
    // `Width`, when above 0, is the narrower images' width, so that a row
    // of either width is a fixed run of stores.
    template <int Width>
    class SizedCopier
    {
    public:
        SizedCopier(TCanvas& canvas, bool direct) : FCanvas(canvas), FDirect(direct) {}
        void Copy(const QRgb* pixels, int left, int top, int width, int height)
        {
            const TCanvasData& d = FCanvas.DataPtr();
            if (FDirect) {
                uchar* row = d.Bits + qsizetype(top) * d.Stride + qsizetype(left) * 4;
                if constexpr (Width > 0) {
                    if (width == Width)
                        CopyRows<Width>(row, d.Stride, pixels, height);
                    else
                        CopyRows<Width + 1>(row, d.Stride, pixels, height);
                } else {
                    for (int y = 0; y < height; ++y, row += d.Stride, pixels += width)
                        std::copy_n(pixels, width, reinterpret_cast<QRgb*>(row));
                }
                return;
            }
            const QRect image(left, top, width, height);
            for (const QRect& clip : d.DeviceClip) {
                const QRect r = image & clip;
                if (r.isEmpty())
                    continue;
                uchar* row = d.Bits + qsizetype(r.top()) * d.Stride + qsizetype(r.left()) * 4;
                const QRgb* from = pixels + qsizetype(r.top() - top) * width + (r.left() - left);
                for (int y = 0; y < r.height(); ++y, row += d.Stride, from += width)
                    std::copy_n(from, r.width(), reinterpret_cast<QRgb*>(row));
            }
        }

    private:
        template <int RowWidth>
        static void CopyRows(uchar* row, qsizetype stride, const QRgb* pixels, int height)
        {
            for (int y = 0; y < height; ++y, row += stride, pixels += RowWidth)
                std::copy_n(pixels, RowWidth, reinterpret_cast<QRgb*>(row));
        }

        TCanvas& FCanvas;
        bool FDirect;
    };

    template <int Width, class Draw>
    static void RunSizedCopier(TCanvas& canvas, bool direct, Draw& draw)
    {
        SizedCopier<Width> copier(canvas, direct);
        draw(copier);
    }

    template <int Width, class Draw>
    static void RunCopier(TCanvas& canvas, int width, int height, Draw& draw)
    {
        DirectCopier<Width> copier(canvas.DataPtr().Bits, canvas.DataPtr().Stride, width, height);
        draw(copier);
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
        void Fill(int left, int top) { FillClipped(FCanvas, left, top, left + FWidth, top + FHeight, FPixel); }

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
        DirectFiller<Width, Height> filler(canvas.DataPtr().Bits, canvas.DataPtr().Stride, width, height);
        draw(filler);
    }
};

}
