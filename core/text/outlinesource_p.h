#pragma once

// The outline font behind TDotFont::fromFont: it turns glyphs into dots as
// they are first asked for and keeps them. Copies of a font share one
// source, so a glyph is made once however often the font is copied.

#include <panneau/dotfont.h>

#include <QRawFont>

#include <map>
#include <mutex>
#include <optional>
#include <vector>

class TDotFont::OutlineSource
{
public:
    // `font` at the pixel size wanted; `ascent` rows above the baseline in
    // a line `height` rows high.
    OutlineSource(const QRawFont& font, int ascent, int height);

    // The glyph of `code`, made now if it has not been; null when the font
    // has none.
    const Glyph* Find(char32_t code);
    // The characters whose glyphs have been made.
    std::vector<char32_t> Made() const;

private:
    std::optional<Glyph> Make(char32_t code) const;

    QRawFont FFont;
    int FAscent;
    int FHeight;
    mutable std::mutex FMutex;
    // Made glyphs, and characters the font has no glyph for (none).
    std::map<char32_t, std::optional<Glyph>> FGlyphs;
};
