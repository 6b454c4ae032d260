#include <panneau/dotfont.h>

#include "bidi_p.h"
#include "bytematrix_p.h"
#include "dotfonterror_p.h"
#include "fontlimits_p.h"
#include "outlinesource_p.h"

#include <QChar>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace Panneau;

using DotFontLimits::CodeName;
using DotFontLimits::Count;
using DotFontLimits::MaxExtent;

namespace {

// Latin letters with no Unicode decomposition, shown as the letters a
// sign writer would put in their place.
struct Substitute
{
    char32_t Code;
    // Ends with a zero, so it can be passed on as a string view of one or more letters.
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

// Combining marks and format characters take no place of their own, so a font without glyphs for
// them leaves them out instead of showing the fallback glyph.
bool ShowsNothing(char32_t code)
{
    return QChar::isMark(code) || QChar::category(code) == QChar::Other_Format;
}

}

// A line of 0 means that the error belongs to no line, and the message then gets no line prefix.
EDotFontError::EDotFontError(int line, const std::string& cause)
    : Exception(line > 0 ? "line " + std::to_string(line) + ": " + cause : cause)
    , FLine(line)
{
}

// Does not throw for bad measures: the first one found leaves its reason in FError.
TDotFont::TDotFont(int height, int width, int spacing, Pitch pitch)
    : FHeight(height)
    , FWidth(width)
    , FSpacing(spacing)
    , FPitch(pitch)
    , FAscent(height)
    , FGlyphs(std::make_shared<GlyphMap>())
{
    if (height < 1 || height > MaxExtent || width < 1 || width > MaxExtent)
        FError = QStringLiteral("a font's height and width must lie between 1 and 255, not %1 and %2").arg(height).arg(width);
    else if (spacing < 0 || spacing > MaxExtent)
        FError = QStringLiteral("a font's spacing must lie between 0 and 255, not %1").arg(spacing);
    if (!FError.isEmpty()) {
        // A refused font still renders safely: one blank dot high and wide.
        qWarning("TDotFont: %s", qUtf8Printable(FError));
        FHeight = FWidth = FAscent = 1;
        FSpacing = 0;
    }
    // Set after the correction above, so the blank of a refused font advances by 1 and not by the
    // refused width.
    FBlank.Advance = FWidth;
}

void TDotFont::setSpacing(int value)
{
    // A value out of range is ignored and the old spacing stays.
    if (FSpacing == value || value < 0 || value > MaxExtent)
        return;
    FSpacing = value;
}

// Whatever changes glyphs must get the map here. Writing to FGlyphs directly would change every
// font that shares it.
TDotFont::GlyphMap& TDotFont::ownGlyphs()
{
    // Copies share the glyphs until one of them changes.
    if (FGlyphs.use_count() > 1)
        FGlyphs = std::make_shared<GlyphMap>(*FGlyphs);
    return *FGlyphs;
}

void TDotFont::putGlyph(char32_t code, Glyph glyph)
{
    ownGlyphs()[code] = std::move(glyph);
}

bool TDotFont::hasGlyph(char32_t code) const
{
    return find(code) != nullptr;
}

bool TDotFont::addGlyph(char32_t code, std::initializer_list<std::string_view> rows, QString* error)
{
    return addPicture(code, rows.begin(), rows.size(), error);
}

bool TDotFont::addGlyph(char32_t code, const std::vector<std::string>& rows, QString* error)
{
    const std::vector<std::string_view> views(rows.begin(), rows.end());
    return addPicture(code, views.data(), views.size(), error);
}

// Turns the exceptions of putPicture() into a result. An empty `why` means success, and `error`,
// when given, is then emptied too.
bool TDotFont::addPicture(char32_t code, const std::string_view* rows, std::size_t count, QString* error)
{
    QString why;
    try {
        putPicture(code, rows, count);
    } catch (const std::exception& refused) {
        why = QString::fromUtf8(refused.what());
    }
    if (error)
        *error = why;
    if (why.isEmpty())
        return true;
    qWarning("TDotFont::addGlyph: %s", qUtf8Printable(why));
    return false;
}

void TDotFont::putPicture(char32_t code, const std::string_view* rows, std::size_t count)
{
    const std::string name = "glyph " + CodeName(code);
    // Comes before the first use of rows[0]: the height is at least 1, so a matching count proves
    // that there is a first row.
    if (count != std::size_t(FHeight))
        throw EDotFontError(0, name + " has " + Count(count, "row") + "; the font is " + std::to_string(FHeight) + " high");
    const std::size_t width = rows[0].size();
    if (width == 0 || width > MaxExtent)
        throw EDotFontError(0, name + " must be 1 to 255 dots wide");
    if (FPitch == Pitch::Fixed && width != std::size_t(FWidth))
        throw EDotFontError(0, name + " is " + Count(width, "dot") + " wide; the font's width is " + std::to_string(FWidth));
    Glyph glyph;
    glyph.Advance = int(width);
    glyph.Width = int(width);
    glyph.Rows = FHeight;
    // Dots lie row by row without gaps: the rows ".#" and "##" become 0, 1, 1, 1.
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
    // Stored only when every row has passed, so a refused picture leaves the font as it was.
    putGlyph(code, std::move(glyph));
}

std::vector<char32_t> TDotFont::characters() const
{
    std::vector<char32_t> codes;
    codes.reserve(FGlyphs->size());
    for (const auto& entry : *FGlyphs)
        codes.push_back(entry.first);
    // Codes that the font's own map also holds are skipped, so each code is listed once; the sort
    // then brings both groups into one order.
    if (FOutline) {
        for (char32_t code : FOutline->Made()) {
            if (!FGlyphs->count(code))
                codes.push_back(code);
        }
        std::sort(codes.begin(), codes.end());
    }
    return codes;
}

// The font's own glyphs come first, so one that was put in by hand hides the outline's glyph for
// the same code.
const TDotFont::Glyph* TDotFont::find(char32_t code) const
{
    const auto found = FGlyphs->find(code);
    if (found != FGlyphs->end())
        return &found->second;
    return FOutline ? FOutline->Find(code) : nullptr;
}

// Gives a glyph in every case: when the fallback character has none itself, the blank of the
// font's width is used.
const TDotFont::Glyph& TDotFont::fallbackGlyph() const
{
    const Glyph* glyph = find(FFallback);
    return glyph ? *glyph : FBlank;
}

// Appends what shows `code` by the rules of the header's steps 1 to 5, or
// nothing and false when none of them gives a glyph.
bool TDotFont::appendGlyphs(char32_t code, std::vector<const Glyph*>& out, int depth) const
{
    if (const Glyph* glyph = find(code)) {
        out.push_back(glyph);
        return true;
    }
    // True although nothing was added: the character is dealt with, and the caller must not put a
    // fallback glyph in its place.
    if (ShowsNothing(code))
        return true;
    // Lets a font of capitals show small letters, and the reverse. Only a direct glyph is accepted
    // here; decomposing comes later.
    for (const char32_t other : { QChar::toUpper(code), QChar::toLower(code) }) {
        if (other == code)
            continue;
        if (const Glyph* glyph = find(other)) {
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
        const std::size_t before = out.size();
        for (char32_t part : parts) {
            if (!appendGlyphs(part, out, depth + 1)) {
                // Takes back the glyphs of the parts that did succeed, so a failed attempt leaves
                // no traces in `out`.
                out.resize(before);
                return false;
            }
        }
        return true;
    };
    // In a font of plain capitals, é becomes e and a combining accent. The e is then shown as E,
    // and the accent adds nothing.
    const QString decomposition = QChar::decomposition(code);
    if (!decomposition.isEmpty()) {
        const QList<uint> parts = decomposition.toUcs4();
        const std::u32string partCodes(parts.begin(), parts.end());
        if (appendAll(partCodes))
            return true;
    }
    // The letters go through the same steps again, so ß in a font of capitals becomes two s and
    // then two S glyphs.
    if (const char32_t* letters = SubstituteOf(code))
        return appendAll(letters);
    return false;
}

std::vector<const TDotFont::Glyph*> TDotFont::glyphsFor(const std::u32string& codes, std::vector<std::size_t>* charOf) const
{
    std::vector<const Glyph*> glyphs;
    glyphs.reserve(codes.size());
    if (charOf)
        charOf->clear();
    for (std::size_t k = 0; k < codes.size(); ++k) {
        if (!appendGlyphs(codes[k], glyphs, 0))
            glyphs.push_back(&fallbackGlyph());
        // Fills in k for just the glyphs this character added. If ß took two glyphs, "ßa" gives 0,
        // 0, 1; a character that added none has no entry.
        if (charOf)
            charOf->resize(glyphs.size(), k);
    }
    return glyphs;
}

std::vector<const TDotFont::Glyph*> TDotFont::glyphsFor(const QString& text, std::vector<std::size_t>* charOf) const
{
    const QList<uint> ucs4 = text.toUcs4();
    std::u32string codes(ucs4.begin(), ucs4.end());
    // Most text has nothing to reorder, and is spared the algorithm.
    if (!Bidi::NeedsReordering(codes))
        return glyphsFor(codes, charOf);
    std::vector<std::size_t> logicalOf;
    codes = Bidi::VisualOrder(codes, [this](char32_t code) { return find(code) != nullptr; }, charOf ? &logicalOf : nullptr);
    std::vector<const Glyph*> glyphs = glyphsFor(codes, charOf);
    if (charOf) {
        // The indices found so far count characters in display order. They are turned back into
        // places in the text as written, which is what callers colour by.
        for (std::size_t& k : *charOf)
            k = k < logicalOf.size() ? logicalOf[k] : k;
    }
    return glyphs;
}

// Counts the spacing after the last glyph too, just as the rendered matrix does.
std::int64_t TDotFont::textWidth(const QString& text) const
{
    std::int64_t width = 0;
    for (const Glyph* glyph : glyphsFor(text))
        width += glyph->Advance + FSpacing;
    return width;
}

void TDotFont::drawGlyph(const Glyph& glyph, TByteMatrix& matrix, std::int64_t pen, std::int32_t lineTop,
                         std::int64_t clipLeft, std::int64_t clipRight, std::uint8_t lit) const
{
    // A glyph's bitmap may reach beyond its advance, and beyond the line:
    // what falls outside the clip columns and the line's rows is cut.
    const std::int64_t left = pen + glyph.Left;
    // The difference is clamped in 64 bits before it becomes an int. A glyph 6 wide whose left
    // edge falls at column -2, clipped at 0, starts with its column 2.
    const int firstCol = int(std::clamp<std::int64_t>(clipLeft - left, 0, glyph.Width));
    const int lastCol = int(std::clamp<std::int64_t>(clipRight - left, 0, glyph.Width));
    // With a height of 7, a glyph of 4 rows at Top 5 draws only its rows 0 and 1; at Top -1 its
    // row 0 is skipped.
    const int firstRow = std::clamp(-glyph.Top, 0, glyph.Rows);
    const int lastRow = std::clamp(FHeight - glyph.Top, 0, glyph.Rows);
    std::uint8_t* const data = matrix.data();
    const std::size_t stride = std::size_t(matrix.width());
    for (int r = firstRow; r < lastRow; ++r) {
        const std::uint8_t* dot = glyph.Dots.data() + std::size_t(r) * std::size_t(glyph.Width);
        std::uint8_t* row = data + std::size_t(lineTop + glyph.Top + r) * stride;
        for (int c = firstCol; c < lastCol; ++c) {
            // Unlit dots are not written, so where glyphs overlap the dots of the earlier one stay
            // lit.
            if (dot[c])
                row[left + c] = lit;
        }
    }
}

TByteMatrix TDotFont::render(const QString& text, std::uint8_t lit) const
{
    return MatrixOrNull("TDotFont::render", [&] { return renderGlyphs(glyphsFor(text), nullptr, nullptr, lit); });
}

// `litOfChar` is indexed by code point and not by QChar: a character that takes a surrogate pair
// in the string has one entry.
TByteMatrix TDotFont::render(const QString& text, const std::vector<std::uint8_t>& litOfChar) const
{
    return MatrixOrNull("TDotFont::render", [&] {
        std::vector<std::size_t> charOf;
        const std::vector<const Glyph*> glyphs = glyphsFor(text, &charOf);
        return renderGlyphs(glyphs, &charOf, &litOfChar, 1);
    });
}

// `charOf` must come along whenever `litOfChar` is given, with one entry for each glyph; `lit` is
// then not used.
TByteMatrix TDotFont::renderGlyphs(const std::vector<const Glyph*>& glyphs, const std::vector<std::size_t>* charOf,
                                   const std::vector<std::uint8_t>* litOfChar, std::uint8_t lit) const
{
    // Added up in 64 bits, so a text too wide for the matrix's 32-bit width is noticed before
    // anything is allocated.
    std::int64_t width = 0;
    for (const Glyph* glyph : glyphs)
        width += glyph->Advance + FSpacing;
    if (width > std::numeric_limits<std::int32_t>::max())
        throw EOutOfMemory();
    TByteMatrix matrix = AllocatedMatrix(std::int32_t(width), FHeight);
    std::int64_t pen = 0;
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        std::uint8_t dot = lit;
        if (litOfChar) {
            const std::size_t k = (*charOf)[g];
            // Characters past the end of the list are lit with 1, so a short list still shows the
            // whole text.
            dot = k < litOfChar->size() ? (*litOfChar)[k] : 1;
        }
        // A blank character draws nothing, so that it never clears the
        // dots a neighbour's glyph reaches over into its place.
        if (dot != 0)
            drawGlyph(*glyphs[g], matrix, pen, 0, 0, width, dot);
        // The pen moves on for blank characters too, which keeps the ones after them in place.
        pen += glyphs[g]->Advance + FSpacing;
    }
    return matrix;
}

// Fonts that share a glyph map are equal there without a look at the glyphs; otherwise the maps
// are compared glyph by glyph. FError takes no part.
bool operator==(const TDotFont& a, const TDotFont& b)
{
    return a.FHeight == b.FHeight && a.FWidth == b.FWidth && a.FSpacing == b.FSpacing && a.FPitch == b.FPitch
        && a.FAscent == b.FAscent && a.FFallback == b.FFallback && a.FOutline == b.FOutline
        && (a.FGlyphs == b.FGlyphs || *a.FGlyphs == *b.FGlyphs);
}
