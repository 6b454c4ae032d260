#pragma once

#include <panneau/scrolldirection.h>

#include <QRgb>

#include <unordered_map>
#include <vector>

// What a spot's picture depends on besides its colour: the shape, the
// glow, its size in device pixels and the background it is blended into.
struct TSpotLook
{
    Panneau::SpotShape Shape { Panneau::Square };
    bool Glow { false };
    int Width { 0 };
    int Height { 0 };
    QRgb Back { 0 };

    friend bool operator==(const TSpotLook& a, const TSpotLook& b)
    {
        return a.Shape == b.Shape && a.Glow == b.Glow && a.Width == b.Width && a.Height == b.Height && a.Back == b.Back;
    }
};

// The pictures of a panel's spots in the LED look, each drawn once with
// antialiasing and kept, so that drawing a spot is a copy of its picture.
// Pictures are Width x Height opaque pixels, row by row. A picture stays
// where it is until the look changes (SetLook), so a caller may hold its
// pointer for the rest of a drawing.
class TSpotStamps
{
public:
    // Keeps the pictures if `look` is the one they were drawn for, and
    // otherwise lets them go.
    void SetLook(const TSpotLook& look);
    // A lit spot of `pixel`, with its glow when the look has one.
    const QRgb* Lit(QRgb pixel) { return Find(FLit, pixel, FLook.Glow); }
    // An unlit spot of `pixel`, never glowing; of the background's pixel,
    // a spot that is all background.
    const QRgb* Unlit(QRgb pixel) { return Find(FUnlit, pixel, false); }

    // One spot's picture, as Lit and Unlit keep it.
    static std::vector<QRgb> Draw(const TSpotLook& look, QRgb pixel, bool glow);

private:
    using Pictures = std::unordered_map<QRgb, std::vector<QRgb>>;
    const QRgb* Find(Pictures& pictures, QRgb pixel, bool glow);

    TSpotLook FLook;
    Pictures FLit;
    Pictures FUnlit;
};
