// The fonts people already have: BDF and PCF files read through FreeType,
// outline fonts turned into dots, and text beyond Latin (right-to-left
// runs, Arabic joining, CJK, vertical lines). The fonts come from Debian's
// packages that scripts/install-deps names; the BDF fixtures are written
// here, since BDF is text.

#include <panneau/dotfont.h>
#include <panneau/textdirection.h>
#include "matrix_picture.h"
#include "kept_warnings.h"

#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include <string>
#include <vector>

using namespace Panneau;

namespace {

const QString Unifont = QStringLiteral("/usr/share/fonts/X11/misc/unifont.pcf.gz");
const QString MiscFixed = QStringLiteral("/usr/share/fonts/X11/misc/6x13.pcf.gz");
const QString DejaVuSans = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// A small proportional font, 7 rows above the baseline and 2 below: a
// capital, a small letter standing on the baseline with a left bearing, a
// letter that reaches below it, and a space 3 columns wide with no dots.
const char* const FixtureBdf = R"(STARTFONT 2.1
FONT -fixture-test-medium-r-normal--9-90-75-75-p-50-ISO10646-1
SIZE 9 75 75
FONTBOUNDINGBOX 5 9 0 -2
STARTPROPERTIES 4
FONT_ASCENT 7
FONT_DESCENT 2
CHARSET_REGISTRY "ISO10646"
CHARSET_ENCODING "1"
ENDPROPERTIES
CHARS 4
STARTCHAR space
ENCODING 32
SWIDTH 333 0
DWIDTH 3 0
BBX 1 1 0 0
BITMAP
00
ENDCHAR
STARTCHAR A
ENCODING 65
SWIDTH 666 0
DWIDTH 6 0
BBX 5 7 0 0
BITMAP
20
50
88
88
F8
88
88
ENDCHAR
STARTCHAR x
ENCODING 120
SWIDTH 555 0
DWIDTH 5 0
BBX 3 3 1 0
BITMAP
A0
40
A0
ENDCHAR
STARTCHAR g
ENCODING 103
SWIDTH 555 0
DWIDTH 5 0
BBX 3 5 1 -2
BITMAP
E0
A0
E0
20
E0
ENDCHAR
ENDFONT
)";

QString Text(const char32_t* codes)
{
    return QString::fromUcs4(codes, -1);
}

// The line `codes` make when each is rendered on its own and set side by
// side: what a text in visual order must give.
TByteMatrix SideBySide(const TDotFont& font, std::u32string codes)
{
    std::vector<TByteMatrix> parts;
    std::int32_t width = 0;
    for (char32_t code : codes) {
        parts.push_back(font.render(QString::fromUcs4(&code, 1)));
        width += parts.back().width();
    }
    TByteMatrix line(width, font.height());
    std::int32_t left = 0;
    for (const TByteMatrix& part : parts) {
        line.paste(part, left, 0);
        left += part.width();
    }
    return line;
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

class FontFiles : public ::testing::Test
{
protected:
    QString Write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(FontFiles, ABdfFontsGlyphsStandOnItsBaselineWithTheirOffsetsAndAdvances)
{
    const TDotFont font = TDotFont::load(Write("fixture.bdf", FixtureBdf));
    EXPECT_EQ(font.height(), 9);
    EXPECT_EQ(font.ascent(), 7);
    EXPECT_EQ(font.pitch(), TDotFont::Pitch::Proportional);
    // The space is as wide as its DWIDTH says, not as its one-dot bitmap.
    EXPECT_EQ(font.textWidth(" "), 3);
    // A 7 rows high, x 3 rows high on the same baseline one column in, g
    // two rows below it; each glyph then moves the pen by its DWIDTH.
    EXPECT_EQ(PictureOf(font.render("Axg ")), (Picture {
        "..#................",
        ".#.#...............",
        "#...#..............",
        "#...#..............",
        "#####..#.#..###....",
        "#...#...#...#.#....",
        "#...#..#.#..###....",
        "..............#....",
        "............###....",
    }));
    // A letter spacing puts blank columns after every glyph.
    TDotFont spaced = font;
    spaced.setSpacing(2);
    EXPECT_EQ(spaced.textWidth("Axg "), 19 + 4 * 2);
    const std::string blank(14, '.');
    EXPECT_EQ(PictureOf(spaced.render("xx")), (Picture {
        blank, blank, blank, blank,
        ".#.#....#.#...",
        "..#......#....",
        ".#.#....#.#...",
        blank, blank,
    }));
}

TEST_F(FontFiles, AFixedFontStaysFixedAndAPcfFontShowsCjk)
{
    const TDotFont fixed = TDotFont::load(MiscFixed);
    EXPECT_EQ(fixed.pitch(), TDotFont::Pitch::Fixed);
    EXPECT_EQ(fixed.height(), 13);
    EXPECT_EQ(fixed.textWidth("iW.m"), 4 * 6);
    // It covers the scripts of examples/scripts: Cyrillic and Hebrew.
    for (const char32_t code : std::u32string(U"ОТКРЫТО·פתוח"))
        EXPECT_TRUE(fixed.hasGlyph(code)) << unsigned(code);

    // Unifont's 中, from the gzip-compressed PCF file: 16 columns wide.
    const TDotFont unifont = TDotFont::load(Unifont);
    EXPECT_EQ(unifont.height(), 16);
    ASSERT_TRUE(unifont.hasGlyph(U'中'));
    EXPECT_EQ(PictureOf(unifont.render(Text(U"中"))), (Picture {
        ".......#........",
        ".......#........",
        ".......#........",
        ".......#........",
        "..###########...",
        "..#....#....#...",
        "..#....#....#...",
        "..#....#....#...",
        "..#....#....#...",
        "..#....#....#...",
        "..###########...",
        "..#....#....#...",
        ".......#........",
        ".......#........",
        ".......#........",
        ".......#........",
    }));
    // The same font, not compressed, reads alike.
    QProcess gunzip;
    gunzip.start("gzip", { "-dc", Unifont });
    ASSERT_TRUE(gunzip.waitForFinished(20000));
    const TDotFont plain = TDotFont::load(Write("unifont.pcf", gunzip.readAllStandardOutput()));
    EXPECT_EQ(PictureOf(plain.render(Text(U"中 Ωж"))), PictureOf(unifont.render(Text(U"中 Ωж"))));
}

struct RefusedCase
{
    const char* name;
    std::function<QByteArray()> bytes;
    const char* says;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedFonts : public FontFiles, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedFonts, AreRefusedSayingWhy)
{
    const RefusedCase& c = GetParam();
    const QString path = Write("font", c.bytes());
    QString error;
    QStringList warned;
    {
        KeptWarnings warnings;
        const TDotFont font = TDotFont::load(path, &error);
        EXPECT_FALSE(font.isValid());
        EXPECT_EQ(font.errorString(), error);
        EXPECT_TRUE(font.characters().empty());
        warned = KeptWarnings::Lines();
    }
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << qPrintable(error);
    ASSERT_EQ(warned.size(), 1);
    EXPECT_TRUE(warned[0].contains(error)) << qPrintable(warned[0]);
}

QByteArray RandomBytes()
{
    QByteArray bytes;
    std::uint32_t state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.append(char(state >> 24));
    }
    return bytes;
}

QByteArray Cut(const QByteArray& bytes, double part)
{
    return bytes.left(qsizetype(double(bytes.size()) * part));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedFonts, ::testing::Values(
    RefusedCase { "truncated BDF", [] { return Cut(FixtureBdf, 0.6); }, "broken" },
    RefusedCase { "BDF without its last glyph's end", [] { return QByteArray(FixtureBdf).replace("ENDCHAR\nENDFONT\n", ""); }, "broken" },
    RefusedCase { "BDF glyph without its bitmap", [] { return QByteArray(FixtureBdf).replace("BITMAP\n20\n50\n88\n88\nF8\n88\n88\n", ""); }, "no bitmap" },
    RefusedCase { "truncated PCF", [] { return Cut(Read(MiscFixed), 0.5); }, "broken" },
    RefusedCase { "random bytes", RandomBytes, "holds no font" },
    RefusedCase { "empty file", [] { return QByteArray(); }, "empty" },
    RefusedCase { "an outline font", [] { return Read(DejaVuSans); }, "holds no font" },
    RefusedCase { "text that is no font", [] { return QByteArray("hello\n"); }, "line 1: a font file begins with 'dotfont 1'" }),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

class TextBeyondLatin : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { unifont = new TDotFont(TDotFont::load(Unifont)); }
    static void TearDownTestSuite() { delete unifont; }
    static const TDotFont* unifont;
};

const TDotFont* TextBeyondLatin::unifont = nullptr;

struct VisualCase
{
    const char* name;
    const char32_t* logical;
    bool rightToLeft;
    const char32_t* visual;
};

TEST_F(TextBeyondLatin, HebrewIsShownInVisualOrderWithNumbersAndLatinWordsKeptInTheirs)
{
    const VisualCase cases[] = {
        // "Shalom 2024": the number stays 2024, left of the word shown
        // from its last letter to its first.
        { "number", U"שלום 2024", true, U"2024 םולש" },
        // A number after a Latin word belongs to the word's run; the
        // closing mark ends the line, at its left.
        { "Latin and number", U"שלום World 2024!", true, U"!World 2024 םולש" },
        { "brackets mirrored", U"שלום (1)", true, U"(1) םולש" },
        // A line that begins in Latin reads left to right, the Hebrew run
        // (and the number after it) turned within it.
        { "in a Latin line", U"Hi שלום 7", false, U"Hi 7 םולש" },
    };
    for (const VisualCase& c : cases) {
        EXPECT_EQ(IsRightToLeftText(Text(c.logical)), c.rightToLeft) << c.name;
        EXPECT_EQ(PictureOf(unifont->render(Text(c.logical))), PictureOf(SideBySide(*unifont, c.visual))) << c.name;
    }
}

TEST_F(TextBeyondLatin, ArabicLettersTakeTheirJoinedFormsWhereTheFontHasThem)
{
    // بيت: beh, yeh, teh; joined, shown from the right: teh final, yeh
    // medial, beh initial. Lam and alef make their ligature.
    EXPECT_EQ(PictureOf(unifont->render(Text(U"بيت"))), PictureOf(SideBySide(*unifont, U"\uFE96\uFEF4\uFE91")));
    EXPECT_NE(unifont->render(Text(U"بيت")), SideBySide(*unifont, U"تيب"));
    EXPECT_EQ(PictureOf(unifont->render(Text(U"لا"))), PictureOf(SideBySide(*unifont, U"\uFEFB")));
    // A font without the presentation forms shows the letters as written,
    // still from right to left.
    TDotFont plain(3, 2, 0, TDotFont::Pitch::Proportional);
    plain.addGlyph(U'ب', { "#..", "#..", "###" });
    plain.addGlyph(U'ي', { ".#", ".#", "##" });
    plain.addGlyph(U'ت', { "#.#", "#.#", "###" });
    EXPECT_EQ(PictureOf(plain.render(Text(U"بيت"))), PictureOf(SideBySide(plain, U"تيب")));
}

TEST_F(TextBeyondLatin, CharactersTheFontLacksFollowTheStandardFallbacks)
{
    // Unifont has no glyph beyond the Basic Multilingual Plane; an emoji
    // shows as the font's space, and é as itself.
    const TDotFont& font = *unifont;
    EXPECT_EQ(font.render(Text(U"😀")), font.render(" "));
    EXPECT_TRUE(font.hasGlyph(U'é'));
    EXPECT_NE(font.render(Text(U"é")), font.render("e"));
}

TEST(VerticalText, StacksLettersAndTurnsWholeLines)
{
    TDotFont font(3, 3, 1, TDotFont::Pitch::Proportional);
    font.addGlyph(U'L', { "#..", "#..", "###" });
    font.addGlyph(U'I', { "#", "#", "#" });
    // Stacked: each letter centred across the widest, a blank row after.
    EXPECT_EQ(PictureOf(font.renderStacked("LI")), (Picture {
        "#..", "#..", "###", "...",
        ".#.", ".#.", ".#.", "...",
    }));
    // Turned clockwise the line reads from the top, its top to the right;
    // the other way it reads from the bottom.
    EXPECT_EQ(PictureOf(font.renderTurned("LI", TDotFont::Turn::Clockwise)), (Picture {
        "###", "#..", "#..", "...", "###", "...",
    }));
    EXPECT_EQ(PictureOf(font.renderTurned("LI", TDotFont::Turn::CounterClockwise)), (Picture {
        "...", "###", "...", "..#", "..#", "###",
    }));
    EXPECT_TRUE(font.renderStacked("").isEmpty());
}

class OutlineFonts : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const int id = QFontDatabase::addApplicationFont(DejaVuSans);
        ASSERT_GE(id, 0);
        family = QFontDatabase::applicationFontFamilies(id).front();
    }

    static QFont At(int pixels)
    {
        QFont font(family);
        font.setPixelSize(pixels);
        return font;
    }

    static QString family;
};

QString OutlineFonts::family;

TEST_F(OutlineFonts, AreDrawnInWholeDotsWithTheirOwnAdvances)
{
    for (const int pixels : { 8, 16 }) {
        const TDotFont font = TDotFont::fromFont(At(pixels));
        EXPECT_GE(font.height(), pixels) << pixels;
        EXPECT_EQ(font.pitch(), TDotFont::Pitch::Proportional);
        const TByteMatrix line = font.render("Hamburgefonstiv 0123 ÄÖ", 9);
        int lit = 0;
        for (int r = 0; r < line.height(); ++r) {
            for (int c = 0; c < line.width(); ++c) {
                ASSERT_TRUE(line.at(c, r) == 0 || line.at(c, r) == 9) << pixels << " px at " << c << "," << r;
                lit += line.at(c, r) != 0;
            }
        }
        EXPECT_GT(lit, line.width()) << pixels;
        // The stem of an l is whole dots from top to baseline, one column
        // or more, never a grey edge.
        const Picture l = PictureOf(font.render("l"));
        EXPECT_NE(l[std::size_t(font.ascent() - 1)].find('#'), std::string::npos) << pixels;
        EXPECT_LT(font.textWidth("i"), font.textWidth("m")) << pixels;
    }
}

TEST_F(OutlineFonts, MakesEachGlyphOnceAndKeepsIt)
{
    const TDotFont font = TDotFont::fromFont(At(12));
    const std::size_t before = font.characters().size();
    const TByteMatrix first = font.render("Wave");
    EXPECT_EQ(font.characters().size(), before + 4);
    const TDotFont copy = font;
    EXPECT_EQ(copy, font);
    EXPECT_EQ(copy.render("Wave"), first);
    EXPECT_EQ(font.characters().size(), before + 4);
}

TEST_F(OutlineFonts, TheSizeHelperGivesTheLargestSizeWhoseLinesFit)
{
    for (const int rows : { 7, 8, 16, 32 }) {
        const int size = TDotFont::pixelSizeForRows(At(10), rows);
        ASSERT_GT(size, 0) << rows;
        EXPECT_LE(TDotFont::fromFont(At(size)).height(), rows) << rows;
        EXPECT_GT(TDotFont::fromFont(At(size + 1)).height(), rows) << rows;
    }
    EXPECT_EQ(TDotFont::pixelSizeForRows(At(10), 0), 0);
}

}
