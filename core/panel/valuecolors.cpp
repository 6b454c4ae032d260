/*
 * Keeps a colour of its own for chosen data values and turns the whole set into a table of pixels
 * for drawing. The bits in FOwn decide which colours count, and a change to them or to a colour
 * drops the cached table, which Pixels rebuilds on demand.
 */
#include <panneau/valuecolors.h>

#include <panneau/canvas.h>
#include <panneau/panelrenderer.h>

using namespace Panneau;


bool TValueColors::Set(int value, TColor color)
{
    if (!IsValue(value) || (Has(value) && FColors[std::size_t(value)] == color))
        return false;
    FColors[std::size_t(value)] = color;
    FOwn.set(std::size_t(value));
    FPixelsValid = false;
    return true;
}

bool TValueColors::Clear(int value)
{
    if (!Has(value))
        return false;
    // The old colour stays in FColors but is ignored while its bit is unset.
    FOwn.reset(std::size_t(value));
    FPixelsValid = false;
    return true;
}

bool TValueColors::ClearAll()
{
    if (IsEmpty())
        return false;
    FOwn.reset();
    FPixelsValid = false;
    return true;
}

// The returned pointer leads to the one cached table, so a later call with other arguments
// overwrites what it shows.
const QRgb* TValueColors::Pixels(TColor unlit, TColor lit, int brightness) const
{
    if (FPixelsValid && FPixelsUnlit == unlit && FPixelsLit == lit && FPixelsBrightness == brightness)
        return FPixels.data();
    // Negative colours are system colours.
    bool systemColor = unlit < 0 || lit < 0;
    FPixels[0] = ColorToPixel(unlit);
    const QRgb litPixel = PanelRenderer::Dimmed(ColorToPixel(lit), brightness);
    for (std::size_t value = FirstValue; value <= LastValue; ++value) {
        if (!FOwn[value]) {
            FPixels[value] = litPixel;
            continue;
        }
        FPixels[value] = PanelRenderer::Dimmed(ColorToPixel(FColors[value]), brightness);
        systemColor = systemColor || FColors[value] < 0;
    }
    // A system colour may change under the table at any time.
    FPixelsValid = !systemColor;
    FPixelsUnlit = unlit;
    FPixelsLit = lit;
    FPixelsBrightness = brightness;
    return FPixels.data();
}
