#include "banner.h"
#include "bannerfont.h"
#include <panneau/dotfont.h>
#include <panneau/heap.h>
#include "kept_warnings.h"
#include "matrix_picture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Panneau;

namespace {

QString Text(char32_t code)
{
    // Going through UCS-4 lets one code above U+FFFF become the two UTF-16 units that QString
    // needs; a single QChar could not hold it.
    return QString::fromUcs4(&code, 1);
}

// The 6 x 7 cell of a 5 x 5 shape: a blank row above and below, one blank
// column after.
Picture Cell(const Picture& shape)
{
    // The first and last rows are written six wide to match the padded rows between them: "#...#"
    // becomes "#...#.", and five rows become seven.
    Picture cell { "......" };
    for (const std::string& row : shape)
        cell.push_back(row + ".");
    cell.push_back("......");
    return cell;
}

TEST(StandardFont, SpaceAndCapitalsAreTheBannerFontsGlyphs)
{
    for (int g = 0; g < GlyphCount; ++g) {
        // The table starts with the space, and the capitals follow in order: g = 1 is 'A', g = 3
        // is 'C'.
        const char32_t code = g == 0 ? U' ' : char32_t('A' + g - 1);
        const TByteMatrix matrix = TDotFont::standard().render(Text(code));
        // The sizes are asserted, not just expected, because the comparison below reads GlyphSize
        // bytes from the matrix whatever its real size is.
        ASSERT_EQ(matrix.width(), GlyphWidth) << char(code);
        ASSERT_EQ(matrix.height(), GlyphHeight) << char(code);
        // Glyphs lie back to back in the table, GlyphSize bytes each, so glyph 2 covers the bytes
        // from 2 * GlyphSize up to, but not including, 3 * GlyphSize.
        const std::vector<std::uint8_t> expected(DotFont.begin() + g * GlyphSize, DotFont.begin() + (g + 1) * GlyphSize);
        EXPECT_EQ(std::vector<std::uint8_t>(matrix.data(), matrix.data() + GlyphSize), expected) << char(code);
    }
}

TEST(StandardFont, RendersCapitalsAsTheBannerBuilderDoes)
{
    // The first text has every capital and ends in a space, the second starts with a space, and
    // the last covers empty input.
    for (const std::string text : { "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG ", " A", "" }) {
        std::uint8_t* data = nullptr;
        std::int32_t width = 0, height = 0;
        BuildBanner(text, data, width, height);
        const TByteMatrix matrix = TDotFont::standard().render(QString::fromStdString(text));
        EXPECT_EQ(matrix.width(), width) << text;
        EXPECT_EQ(matrix.height(), height) << text;
        // Without a buffer from the builder there is nothing to compare, and the matrix must then
        // hold no bytes either. The cast to size_t comes before the multiplication, so the product
        // is not computed in 32 bits.
        if (data)
            EXPECT_EQ(std::vector<std::uint8_t>(matrix.data(), matrix.data() + std::size_t(width) * height),
                      std::vector<std::uint8_t>(data, data + std::size_t(width) * height))
                << text;
        else
            EXPECT_EQ(matrix.data(), nullptr);
        // The caller owns the buffer that BuildBanner hands out, so each turn of the loop releases
        // its own. The call is also made when data is still null.
        HeapRelease(data);
    }
}

struct GlyphCase
{
    char32_t code;
    // Holds the bare 5 x 5 drawing; Cell adds the blank border before it is compared with rendered
    // output.
    Picture shape;
};

const std::vector<GlyphCase>& DigitsAndSymbols()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for both tests that walk the table.
    static const std::vector<GlyphCase> cases = {
        { U'0', { "#####", "#..##", "#.#.#", "##..#", "#####" } },
        { U'1', { "..#..", ".##..", "..#..", "..#..", ".###." } },
        { U'2', { "#####", "....#", "#####", "#....", "#####" } },
        { U'3', { "#####", "....#", ".####", "....#", "#####" } },
        { U'4', { "#...#", "#...#", "#####", "....#", "....#" } },
        { U'5', { "#####", "#....", "####.", "....#", "####." } },
        { U'6', { "#####", "#....", "#####", "#...#", "#####" } },
        { U'7', { "#####", "....#", "...#.", "..#..", "..#.." } },
        { U'8', { "#####", "#...#", ".###.", "#...#", "#####" } },
        { U'9', { "#####", "#...#", "#####", "....#", "#####" } },
        { U'.', { ".....", ".....", ".....", ".....", "..#.." } },
        { U',', { ".....", ".....", ".....", "..#..", ".#..." } },
        { U':', { ".....", "..#..", ".....", "..#..", "....." } },
        { U';', { ".....", "..#..", ".....", "..#..", ".#..." } },
        { U'!', { "..#..", "..#..", "..#..", ".....", "..#.." } },
        { U'?', { "#####", "....#", "..###", ".....", "..#.." } },
        { U'-', { ".....", ".....", "#####", ".....", "....." } },
        { U'+', { ".....", "..#..", "#####", "..#..", "....." } },
        { U'/', { "....#", "...#.", "..#..", ".#...", "#...." } },
        { U'\'', { "..#..", "..#..", ".....", ".....", "....." } },
        { U'"', { ".#.#.", ".#.#.", ".....", ".....", "....." } },
        { U'(', { "...#.", "..#..", "..#..", "..#..", "...#." } },
        { U')', { ".#...", "..#..", "..#..", "..#..", ".#..." } },
        { U'%', { "##..#", "##.#.", "..#..", ".#.##", "#..##" } },
        { U'&', { ".##..", "#..#.", ".##.#", "#..#.", ".##.#" } },
        { U'#', { ".#.#.", "#####", ".#.#.", "#####", ".#.#." } },
        { U'=', { ".....", "#####", ".....", "#####", "....." } },
        { U'*', { "#.#.#", ".###.", "#####", ".###.", "#.#.#" } },
        { U'<', { "...#.", "..#..", ".#...", "..#..", "...#." } },
        { U'>', { ".#...", "..#..", "...#.", "..#..", ".#..." } },
        { U'_', { ".....", ".....", ".....", ".....", "#####" } },
        { U'@', { "#####", "#...#", "#.###", "#....", "#####" } },
        { U'\u00B0', { "###..", "#.#..", "###..", ".....", "....." } }, // °
        { U'\u20AC', { ".####", "####.", "#....", "####.", ".####" } }, // €
        { U'\u00A3', { ".####", ".#...", "####.", ".#...", "#####" } }, // £
        { U'$', { "#####", "#.#..", "#####", "..#.#", "#####" } }, // $
        { U'\u2190', { "..#..", ".#...", "#####", ".#...", "..#.." } }, // ←
        { U'\u2192', { "..#..", "...#.", "#####", "...#.", "..#.." } }, // →
        { U'\u2191', { "..#..", ".###.", "#.#.#", "..#..", "..#.." } }, // ↑
        { U'\u2193', { "..#..", "..#..", "#.#.#", ".###.", "..#.." } }, // ↓
    };
    return cases;
}

TEST(StandardFont, EveryDigitAndSymbolMatchesItsPicture)
{
    for (const GlyphCase& c : DigitsAndSymbols())
        EXPECT_EQ(PictureOf(TDotFont::standard().render(Text(c.code))), Cell(c.shape)) << char(c.code);
}

TEST(StandardFont, HasAGlyphForTheSpaceCapitalsDigitsAndSymbolsOnly)
{
    // Every glyph of the font is checked above: a new one needs its picture.
    std::set<char32_t> expected { U' ' };
    for (char32_t c = U'A'; c <= U'Z'; ++c)
        expected.insert(c);
    for (const GlyphCase& c : DigitsAndSymbols())
        expected.insert(c.code);
    const std::vector<char32_t> codes = TDotFont::standard().characters();
    // Comparing sets makes the order of characters() irrelevant and fails both for a missing glyph
    // and for an extra one. A code listed twice would not show, as a set drops duplicates.
    EXPECT_EQ(std::set<char32_t>(codes.begin(), codes.end()), expected);
    EXPECT_EQ(TDotFont::standard().height(), 7);
    // The sum is the full cell, the same six columns that Cell builds; how they divide between
    // glyph and gap is not fixed here.
    EXPECT_EQ(TDotFont::standard().width() + TDotFont::standard().spacing(), 6);
}

struct FallbackCase
{
    const char* name;
    QString text;
    QString shownAs;
};

// GoogleTest finds this overload by its name and prints the case's name in failures; without it,
// the parameter would appear as raw bytes.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

class StandardFallback : public ::testing::TestWithParam<FallbackCase>
{
};

TEST_P(StandardFallback, ShowsTheTextAsItsStandIn)
{
    const TDotFont& font = TDotFont::standard();
    EXPECT_EQ(PictureOf(font.render(GetParam().text)), PictureOf(font.render(GetParam().shownAs)));
    // textWidth must apply the same replacements as render. "Straße" has six characters but is
    // shown as seven, so it is 7 * 6 = 42 dots wide, not 36.
    EXPECT_EQ(font.textWidth(GetParam().text), font.render(GetParam().shownAs).width());
}

// A character is replaced as a whole or not at all: "½" would break up into 1, a slash and 2, but
// as that slash has no glyph the result is one blank, not a blank between digits. Blanks count per
// character, not per UTF-16 unit, so the emoji, stored as two units, still gives one. Combining
// accents and the zero-width joiner add no column at all.
INSTANTIATE_TEST_SUITE_P(Rules, StandardFallback, ::testing::Values(
    FallbackCase { "lower case as capitals", "hello, world!", "HELLO, WORLD!" },
    FallbackCase { "acute accent", QString::fromUtf8("é"), "E" },
    FallbackCase { "cedilla capital", QString::fromUtf8("Ç"), "C" },
    FallbackCase { "several accents", QString::fromUtf8("Ñàüôÿ"), "NAUOY" },
    FallbackCase { "two accents on one letter", QString::fromUtf8("Ǻ"), "A" },
    FallbackCase { "decomposed accent shows only its letter", QString::fromUtf8("e\u0301"), "E" },
    FallbackCase { "sharp s", QString::fromUtf8("Straße"), "STRASSE" },
    FallbackCase { "capital sharp s", QString::fromUtf8("\u1E9E"), "SS" },
    FallbackCase { "ligatures of letters", QString::fromUtf8("Æsøœ"), "AESOOE" },
    FallbackCase { "stroked letters", QString::fromUtf8("ŁĐħ"), "LDH" },
    FallbackCase { "dotless i", QString::fromUtf8("ı"), "I" },
    FallbackCase { "thorn", QString::fromUtf8("þ"), "TH" },
    FallbackCase { "typographic ligature", QString::fromUtf8("ﬁ"), "FI" },
    FallbackCase { "full-width letter and digit", QString::fromUtf8("Ａ１"), "A1" },
    FallbackCase { "superscript digit", QString::fromUtf8("m²"), "M2" },
    FallbackCase { "no-break space", QString::fromUtf8("A\u00A0B"), "A B" },
    FallbackCase { "zero-width joiner shows nothing", QString::fromUtf8("A\u200DB"), "AB" },
    FallbackCase { "symbol without glyph", QString::fromUtf8("5¥"), "5 " },
    FallbackCase { "fraction whose slash has no glyph is one blank", QString::fromUtf8("½"), " " },
    FallbackCase { "control character", "A\tB\n", "A B " },
    FallbackCase { "ideograph", QString::fromUtf8("中"), " " },
    FallbackCase { "Hangul syllable is one blank, not its letters", QString::fromUtf8("한"), " " },
    FallbackCase { "character beyond the BMP is one blank", QString::fromUtf8("\U0001F600"), " " },
    FallbackCase { "lone surrogate", QString(QChar(0xD800)), " " },
    FallbackCase { "letters of other scripts", QString::fromUtf8("Ωж"), "  " }));

// A 3 x 3 font of a few glyphs, to see which glyph a character takes.
TDotFont SmallFont(TDotFont::Pitch pitch = TDotFont::Pitch::Fixed)
{
    // Three dots of glyph and one of spacing make each character four columns wide in the pictures
    // below. The font is returned by value, so a test can change its own without touching
    // another's.
    TDotFont font(3, 3, 1, pitch);
    font.addGlyph(U'A', { "###", "#.#", "#.#" });
    // The font has both 'A' and 'a' but only a capital 'E', which lets a test tell a character's
    // own glyph from its capital's.
    font.addGlyph(U'a', { "...", "##.", "###" });
    font.addGlyph(U'E', { "###", "##.", "###" });
    font.addGlyph(U'?', { "##.", ".#.", ".#." });
    return font;
}

TEST(DotFont, ACharactersOwnGlyphComesBeforeEveryStandIn)
{
    const TDotFont font = SmallFont();
    EXPECT_EQ(PictureOf(font.render("a")), (Picture { "....", "##..", "###." }));
    // Dropping the accent comes before changing case: "á" takes the glyph of 'a', although 'A' has
    // one too.
    EXPECT_EQ(PictureOf(font.render(QString::fromUtf8("á"))), PictureOf(font.render("a")));
    EXPECT_EQ(PictureOf(font.render("e")), PictureOf(font.render("E")));
}

TEST(DotFont, FallbackIsBlankUnlessSetToAGlyph)
{
    TDotFont font = SmallFont();
    // Neither 'x' nor 'X' has a glyph in this font, so the capital cannot stand in and the
    // fallback decides.
    EXPECT_EQ(PictureOf(font.render("x")), (Picture { "....", "....", "...." }));
    font.setFallback(U'?');
    EXPECT_EQ(PictureOf(font.render("x")), PictureOf(font.render("?")));
    // A fallback that names a character with no glyph is a blank again.
    font.setFallback(U'Z');
    EXPECT_EQ(PictureOf(font.render("x")), (Picture { "....", "....", "...." }));
}

TEST(DotFont, ProportionalGlyphsKeepTheirOwnWidths)
{
    TDotFont font(2, 2, 1, TDotFont::Pitch::Proportional);
    font.addGlyph(U'i', { "#", "#" });
    font.addGlyph(U'm', { "###", "#.#" });
    // Each glyph brings its own width plus one column of spacing: 3 + 1 for 'm' and 1 + 1 for 'i'
    // give the six columns.
    EXPECT_EQ(PictureOf(font.render("mi")), (Picture { "###.#.", "#.#.#." }));
    // A character without glyph is a blank of the font's width.
    EXPECT_EQ(PictureOf(font.render("i?i")), (Picture { "#....#.", "#....#." }));
    // The two narrow glyphs take 1 + 1 columns each and the blank takes 2 + 1, so 2 + 3 + 2 = 7.
    // The spacing after the last character counts as well.
    EXPECT_EQ(font.textWidth("i?i"), 7);
}

TEST(DotFont, RenderSetsLitDotsToTheGivenValue)
{
    const TByteMatrix matrix = SmallFont().render("A", 7);
    // PictureOf shows a dot of value 7 as the digit, so the picture tells it from the default '#'.
    // Unlit dots and the spacing column keep their zero.
    EXPECT_EQ(PictureOf(matrix), (Picture { "777.", "7.7.", "7.7." }));
}

TEST(DotFont, EmptyTextKeepsTheFontsHeightWithNoBytes)
{
    const TByteMatrix matrix = TDotFont::standard().render("");
    EXPECT_EQ(matrix.width(), 0);
    EXPECT_EQ(matrix.height(), 7);
    EXPECT_EQ(matrix.data(), nullptr);
}

TEST(DotFont, BadPicturesAreRefused)
{
    struct Case { const char* name; std::vector<std::string> rows; const char* cause; };
    // Each picture breaks one rule, and the cause is the part of the message that names it. Rows
    // are numbered from 1 in messages. Empty rows also miss the fixed width of 3, yet the range
    // message is expected, so the range has to be checked before the pitch.
    const Case cases[] = {
        { "too few rows", { "###", "###" }, "glyph 'B' has 2 rows; the font is 3 high" },
        { "too many rows", { "###", "###", "###", "###" }, "has 4 rows" },
        { "uneven rows", { "###", "##", "###" }, "row 2 differs in width" },
        { "other characters", { "###", "#x#", "###" }, "only '#' and '.'" },
        { "wrong width for a fixed font", { "####", "####", "####" }, "is 4 dots wide; the font's width is 3" },
        { "empty rows", { "", "", "" }, "1 to 255 dots wide" },
    };
    for (const Case& c : cases) {
        // Every case needs a new font, since the loop ends by giving 'B' a good glyph, which would
        // spoil the hasGlyph check of the next case.
        TDotFont font = SmallFont();
        KeptWarnings warnings;
        QString error;
        EXPECT_FALSE(font.addGlyph(U'B', c.rows, &error)) << c.name;
        EXPECT_TRUE(error.contains(c.cause)) << c.name << ": " << qPrintable(error);
        // Asserted because the next line reads the first entry. The same cause has to reach both
        // the caller's error string and the warning log, and be logged once.
        ASSERT_EQ(KeptWarnings::Lines().size(), 1) << c.name;
        EXPECT_TRUE(KeptWarnings::Lines()[0].contains(c.cause)) << c.name << ": " << qPrintable(KeptWarnings::Lines()[0]);
        EXPECT_FALSE(font.hasGlyph(U'B')) << c.name;
        // The error string still holds the refusal at this point, so this also checks that a
        // successful call clears it and that a refused picture leaves the font usable.
        EXPECT_TRUE(font.addGlyph(U'B', { "#.#", ".#.", "#.#" }, &error)) << c.name;
        EXPECT_TRUE(error.isEmpty()) << c.name;
    }
}

TEST(DotFont, BadSizesGiveAnInvalidFontThatStillRenders)
{
    struct Case { int height, width, spacing; const char* cause; };
    const Case cases[] = {
        { 0, 5, 0, "height and width must lie between 1 and 255, not 0 and 5" },
        { 7, 256, 0, "not 7 and 256" },
        { 7, 5, -1, "spacing must lie between 0 and 255, not -1" },
    };
    for (const Case& c : cases) {
        KeptWarnings warnings;
        const TDotFont font(c.height, c.width, c.spacing);
        EXPECT_FALSE(font.isValid()) << c.cause;
        EXPECT_TRUE(font.errorString().contains(c.cause)) << qPrintable(font.errorString());
        // Counted before render is called, so the one warning comes from constructing the font.
        EXPECT_EQ(KeptWarnings::Lines().size(), 1) << c.cause;
        const TByteMatrix line = font.render("AB");
        // An invalid font falls back to one dot per character with no spacing: "AB" is two dots
        // wide and one high, whatever sizes were asked for.
        EXPECT_EQ(line.height(), 1) << c.cause;
        EXPECT_EQ(line.width(), 2) << c.cause;
    }
    // The upper limits themselves are allowed; 256 in the table above is the first width refused.
    EXPECT_TRUE(TDotFont(255, 255, 255).isValid());
}

TEST(DotFont, ALineTooLargeForAMatrixRendersNull)
{
    // 40 000 glyphs of 255 x 255 dots are more bytes than a 32-bit count
    // holds.
    TDotFont font(255, 255);
    ASSERT_TRUE(font.addGlyph(U'A', std::vector<std::string>(255, std::string(255, '#'))));
    // 40 000 * 255 * 255 is 2 601 000 000 bytes, above the signed 32-bit limit of 2 147 483 647.
    // The width alone, 10 200 000 dots, would fit, so the check has to look at the product.
    const QString text(40000, QLatin1Char('A'));
    KeptWarnings warnings;
    EXPECT_TRUE(font.render(text).isNull());
    EXPECT_TRUE(font.renderTurned(text, TDotFont::Turn::Clockwise).isNull());
    // One warning for each of the two calls, in call order, which is why the first entry is the
    // one that must name render.
    ASSERT_EQ(KeptWarnings::Lines().size(), 2);
    EXPECT_TRUE(KeptWarnings::Lines()[0].startsWith("TDotFont::render: the text is too large")) << qPrintable(KeptWarnings::Lines()[0]);
}

}
