/*
 * Holds a dot font as a table of glyphs and turns text into a matrix of lit dots. AddGlyph checks
 * drawn rows and stores them as one run of 0 and 1 bytes. Render and TextWidth both go through
 * GlyphsFor, which resolves each character with AppendGlyphs and puts in the fallback glyph when
 * that fails, so measured and drawn widths agree. The resolved glyphs are pointers into the font's
 * own storage and must not outlive it.
 */
#include <panneau/dotfont.h>

#include "fontlimits.h"

#include <QChar>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <limits>

using DotFontLimits::CodeName;
using DotFontLimits::Count;
using DotFontLimits::MaxExtent;

namespace {

// Latin letters with no Unicode decomposition, shown as the letters a
// sign writer would put in their place.
struct Substitute
{
    char32_t Code;
    const char32_t* Letters;
};

constexpr Substitute Substitutes[] = {
    { U'ß', U"ss" }, { U'\u1E9E', U"SS" },
    { U'æ', U"ae" }, { U'Æ', U"AE" },
    { U'œ', U"oe" }, { U'Œ', U"OE" },
    { U'ø', U"o" }, { U'Ø', U"O" },
    { U'đ', U"d" }, { U'Đ', U"D" }, { U'ð', U"d" }, { U'Ð', U"D" },
    { U'ł', U"l" }, { U'Ł', U"L" },
    { U'ħ', U"h" }, { U'Ħ', U"H" },
    { U'ı', U"i" },
    { U'ŧ', U"t" }, { U'Ŧ', U"T" },
    { U'þ', U"th" }, { U'Þ', U"TH" },
};

const char32_t* SubstituteOf(char32_t code)
{
    for (const Substitute& s : Substitutes) {
        if (s.Code == code)
            return s.Letters;
    }
    return nullptr;
}

bool ShowsNothing(char32_t code)
{
    // A font without a glyph for a combining accent or a zero-width joiner drops it instead of
    // showing the fallback.
    return QChar::isMark(code) || QChar::category(code) == QChar::Other_Format;
}

}

EDotFontError::EDotFontError(int line, const std::string& cause)
    : Exception(line > 0 ? "line " + std::to_string(line) + ": " + cause : cause)
    , FLine(line)
{
}

TDotFont::TDotFont(int height, int width, int spacing, Pitch pitch)
    : FHeight(height)
    , FWidth(width)
    , FSpacing(spacing)
    , FPitch(pitch)
{
    if (height < 1 || height > MaxExtent || width < 1 || width > MaxExtent)
        throw EDotFontError(0, "a font's height and width must lie between 1 and 255");
    if (spacing < 0 || spacing > MaxExtent)
        throw EDotFontError(0, "a font's spacing must lie between 0 and 255");
    // As many dots as a drawn glyph of the font's width, all dark, so Render can walk it like any
    // other.
    FBlank.Width = width;
    FBlank.Dots.assign(std::size_t(width) * std::size_t(height), 0);
}

void TDotFont::AddGlyph(char32_t code, std::initializer_list<std::string_view> rows)
{
    AddGlyph(code, rows.begin(), rows.size());
}

void TDotFont::AddGlyph(char32_t code, const std::vector<std::string>& rows)
{
    const std::vector<std::string_view> views(rows.begin(), rows.end());
    AddGlyph(code, views.data(), views.size());
}

void TDotFont::AddGlyph(char32_t code, const std::string_view* rows, std::size_t count)
{
    const std::string name = "glyph " + CodeName(code);
    if (count != std::size_t(FHeight))
        throw EDotFontError(0, name + " has " + Count(count, "row") + "; the font is " + std::to_string(FHeight) + " high");
    // The first row exists: the count equals the height, which the constructor keeps at 1 or more.
    const std::size_t width = rows[0].size();
    if (width == 0 || width > MaxExtent)
        throw EDotFontError(0, name + " must be 1 to 255 dots wide");
    if (FPitch == Pitch::Fixed && width != std::size_t(FWidth))
        throw EDotFontError(0, name + " is " + Count(width, "dot") + " wide; the font's width is " + std::to_string(FWidth));
    Glyph glyph;
    glyph.Width = int(width);
    glyph.Dots.reserve(width * count);
    for (std::size_t r = 0; r < count; ++r) {
        if (rows[r].size() != width)
            throw EDotFontError(0, name + ": row " + std::to_string(r + 1) + " differs in width from the first");
        for (char dot : rows[r]) {
            if (dot != '#' && dot != '.')
                throw EDotFontError(0, name + ": only '#' and '.' may draw a glyph");
            glyph.Dots.push_back(dot == '#' ? 1 : 0);
        }
    }
    // Reached only once every row has passed, so a refused glyph leaves the font as it was; a code
    // added twice keeps the later glyph.
    FGlyphs[code] = std::move(glyph);
}

std::vector<char32_t> TDotFont::Characters() const
{
    std::vector<char32_t> codes;
    codes.reserve(FGlyphs.size());
    for (const auto& entry : FGlyphs)
        codes.push_back(entry.first);
    return codes;
}

const TDotFont::Glyph* TDotFont::Find(char32_t code) const
{
    const auto found = FGlyphs.find(code);
    return found == FGlyphs.end() ? nullptr : &found->second;
}

const TDotFont::Glyph& TDotFont::FallbackGlyph() const
{
    const Glyph* glyph = Find(FFallback);
    return glyph ? *glyph : FBlank;
}

// Appends what shows `code` by the rules of the header's steps 1 to 5, or
// nothing and false when none of them gives a glyph.
bool TDotFont::AppendGlyphs(char32_t code, std::vector<const Glyph*>& out, int depth) const
{
    // Comes before the test for marks, so a font that draws a mark itself gets to show it.
    if (const Glyph* glyph = Find(code)) {
        out.push_back(glyph);
        return true;
    }
    // True with nothing appended, so that GlyphsFor adds no fallback glyph.
    if (ShowsNothing(code))
        return true;
    // In a font of capitals only, 'a' shows as 'A'. This runs before decomposition, so 'é' takes a
    // glyph for 'É' before it is reduced to 'e'.
    for (const char32_t other : { QChar::toUpper(code), QChar::toLower(code) }) {
        if (other == code)
            continue;
        if (const Glyph* glyph = Find(other)) {
            out.push_back(glyph);
            return true;
        }
    }
    // Decompositions nest only a few levels deep; the bound keeps a
    // malformed table from recursing without end.
    if (depth >= 4)
        return false;
    // A decomposition helps only when all of it can be shown: a Hangul
    // syllable whose letters the font lacks shows as one fallback glyph,
    // not as two or three.
    const auto appendAll = [&](const std::u32string_view parts) {
        // Glyphs of earlier characters are already in the list, so a failure cuts it back to this
        // length and not to empty.
        const std::size_t before = out.size();
        for (char32_t part : parts) {
            if (!AppendGlyphs(part, out, depth + 1)) {
                out.resize(before);
                return false;
            }
        }
        return true;
    };
    const QString decomposition = QChar::decomposition(code);
    if (!decomposition.isEmpty()) {
        const QList<uint> parts = decomposition.toUcs4();
        const std::u32string partCodes(parts.begin(), parts.end());
        if (appendAll(partCodes))
            return true;
    }
    // The letters go through the same rules one level deeper: with only 'a' and 'e' drawn, U+01FD
    // decomposes at depth 0 into 'æ' and an accent, 'æ' becomes "ae" at depth 1, and both letters
    // are found at depth 2.
    if (const char32_t* letters = SubstituteOf(code))
        return appendAll(letters);
    return false;
}

std::vector<const TDotFont::Glyph*> TDotFont::GlyphsFor(const QString& text) const
{
    std::vector<const Glyph*> glyphs;
    glyphs.reserve(std::size_t(text.size()));
    for (const uint code : text.toUcs4()) {
        if (!AppendGlyphs(char32_t(code), glyphs, 0))
            glyphs.push_back(&FallbackGlyph());
    }
    return glyphs;
}

std::int64_t TDotFont::TextWidth(const QString& text) const
{
    // Spacing follows the last glyph too: two glyphs 5 wide with spacing 1 measure 12.
    std::int64_t width = 0;
    for (const Glyph* glyph : GlyphsFor(text))
        width += glyph->Width + FSpacing;
    return width;
}

TByteMatrix TDotFont::Render(const QString& text, std::uint8_t lit) const
{
    const std::vector<const Glyph*> glyphs = GlyphsFor(text);
    // Summed in 64 bits so that the check below can see a total too large for the matrix's 32-bit
    // width.
    std::int64_t width = 0;
    for (const Glyph* glyph : glyphs)
        width += glyph->Width + FSpacing;
    if (width > std::numeric_limits<std::int32_t>::max())
        throw EOutOfMemory();
    TByteMatrix matrix(std::int32_t(width), FHeight);
    std::int32_t left = 0;
    for (const Glyph* glyph : glyphs) {
        // Dots lie row by row, so one pointer moved along with the columns visits them in order;
        // this relies on each glyph holding exactly its width times the font's height.
        const std::uint8_t* dot = glyph->Dots.data();
        for (int r = 0; r < FHeight; ++r) {
            for (int c = 0; c < glyph->Width; ++c, ++dot) {
                if (*dot)
                    matrix.Set(left + c, r, lit);
            }
        }
        left += glyph->Width + FSpacing;
    }
    return matrix;
}

bool operator==(const TDotFont& a, const TDotFont& b)
{
    // The blank glyph is not compared, as the constructor derives it from the width and height.
    return a.FHeight == b.FHeight && a.FWidth == b.FWidth && a.FSpacing == b.FSpacing && a.FPitch == b.FPitch
        && a.FFallback == b.FFallback && a.FGlyphs == b.FGlyphs;
}
