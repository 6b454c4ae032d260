#pragma once

#include <panneau/color.h>

#include <QRgb>
#include <array>
#include <bitset>
#include <cstdint>

// Colours of their own for the data values 1 to 255 of a panel, for boards
// of several colours or brightness levels. Value 0 is always unlit, in the
// background colour; a value without a colour of its own shows the spot
// colour.
class TValueColors
{
public:
    static constexpr int FirstValue = 1;
    static constexpr int LastValue = 255;

    // Each returns whether anything changed; values outside 1 to 255 are
    // ignored.
    bool Set(int value, TColor color);
    bool Clear(int value);
    bool ClearAll();

    bool Has(int value) const { return IsValue(value) && FOwn[std::size_t(value)]; }
    bool IsEmpty() const { return FOwn.none(); }
    // The colour of its own that `value` has, or `fallback`.
    TColor Color(int value, TColor fallback) const { return Has(value) ? FColors[std::size_t(value)] : fallback; }

    // The pixel of every byte value: 0 in `unlit`, the others in their own
    // colour or in `lit`, at `brightness` percent (PanelRenderer::Dimmed;
    // `unlit` is taken as it is, the colours kept here are not changed).
    // Worked out again only after a change, or for other `unlit`, `lit`
    // or `brightness`; while a system colour is among them every call
    // resolves them afresh, as drawing must. The table stays valid until
    // the next change or call.
    const QRgb* Pixels(TColor unlit, TColor lit, int brightness = 100) const;

private:
    static constexpr bool IsValue(int value) { return value >= FirstValue && value <= LastValue; }

    std::array<TColor, 256> FColors {};
    std::bitset<256> FOwn;
    // The pixel table as last worked out, and for which colours.
    mutable std::array<QRgb, 256> FPixels {};
    mutable bool FPixelsValid { false };
    mutable TColor FPixelsUnlit { 0 };
    mutable TColor FPixelsLit { 0 };
    mutable int FPixelsBrightness { 100 };
};
