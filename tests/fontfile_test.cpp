/*
 * Checks how TDotFont reads the dotfont text format, both when a text is accepted and when it is
 * refused. A well-formed sample goes through parse, and through load by way of a temporary file,
 * and the resulting settings, glyphs and dots are compared. Refusals are a table of ErrorCase
 * entries, and a single parameterised test parses each text and compares the reported line and
 * cause. Many of those texts are built on Header, so the line numbers expected for them depend on
 * its length. The tests share only constants, so they can run in any order.
 */
#include <panneau/dotfont.h>
#include "matrix_picture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Mixes the forms a reader has to accept: CRLF on the format line but LF elsewhere, a comment, a
// blank line, and blanks around the rows of U+00E9. The glyphs are 1, 3, 2 and 3 columns wide
// although width is 2, which the proportional setting allows. A # after glyph names a character,
// while a # in a row is a dot.
const char* const ProportionalFont =
    "\xEF\xBB\xBF"  // a byte-order mark, as some editors write it
    "dotfont 1\r\n"
    "; A tiny proportional font.\n"
    "height 3\n"
    "width 2\n"
    "spacing 1\n"
    "proportional\n"
    "fallback ?\n"
    "\n"
    "glyph i\n"
    "#\n"
    "#\n"
    "#\n"
    "glyph U+00E9\n"
    "  .#.   \n"
    "  ###\n"
    "  ##.\n"
    "glyph ?\n"
    "##\n"
    ".#\n"
    "#.\n"
    "glyph #\n"
    "#.#\n"
    "###\n"
    "#.#\n";

TEST(FontFile, ReadsSettingsAndGlyphs)
{
    const TDotFont font = TDotFont::parse(ProportionalFont);
    EXPECT_EQ(font.height(), 3);
    EXPECT_EQ(font.width(), 2);
    EXPECT_EQ(font.spacing(), 1);
    EXPECT_EQ(font.pitch(), TDotFont::Pitch::Proportional);
    EXPECT_EQ(font.fallback(), U'?');
    // The characters come back in code order (U+0023, U+003F, U+0069, U+00E9), not in the order i,
    // é, ?, # of the text.
    EXPECT_EQ(font.characters(), (std::vector<char32_t> { U'#', U'?', U'i', U'\u00E9' }));
    // There is no glyph for x, so the fallback ? is drawn in its place. Every glyph is followed by
    // one blank column, the last one too: (1+1) + (3+1) + (3+1) + (2+1) = 13 columns.
    EXPECT_EQ(PictureOf(font.render(QString::fromUtf8("ié#x"))), (Picture {
        "#..#..#.#.##.",
        "#.###.###..#.",
        "#.##..#.#.#..",
    }));
}

TEST(FontFile, LoadsAFileAndNamesAMissingOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tiny.dotfont");
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the file before load opens it.
    std::ofstream(path.toStdString()) << ProportionalFont;
    EXPECT_EQ(TDotFont::load(path).characters().size(), 4u);
    QString error;
    EXPECT_FALSE(TDotFont::load(dir.filePath("missing.dotfont"), &error).isValid());
    // No line was read from a missing file, so the message must name the path and no line number.
    EXPECT_FALSE(error.startsWith("line ")) << qPrintable(error);
    EXPECT_TRUE(error.contains("missing.dotfont")) << qPrintable(error);
}

struct ErrorCase
{
    const char* name;
    std::string text;
    // Counted from 1, with comments and blank lines included.
    int line;
    const char* cause;
};

// GoogleTest finds this overload through the type's namespace and shows the case by its name
// instead of dumping its bytes. The suite has no name generator, so names may contain spaces.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class FontFileError : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(FontFileError, IsRefusedWithItsLineAndCause)
{
    const ErrorCase& c = GetParam();
    QString error;
    EXPECT_FALSE(TDotFont::parse(c.text, &error).isValid());
    EXPECT_TRUE(error.startsWith(QStringLiteral("line %1: ").arg(c.line))) << qPrintable(error);
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.cause))) << qPrintable(error);
}

const std::string Header = "dotfont 1\nheight 2\nwidth 2\n";  // lines 1 to 3

INSTANTIATE_TEST_SUITE_P(Errors, FontFileError, ::testing::Values(
    ErrorCase { "empty text", "", 1, "must begin with 'dotfont 1'" },
    ErrorCase { "no format line", "height 2\n", 1, "begins with 'dotfont 1'" },
    ErrorCase { "other version", "; made by hand\ndotfont 2\n", 2, "begins with 'dotfont 1'" },
    ErrorCase { "rows before the format line", "##\n", 1, "begins with 'dotfont 1'" },
    ErrorCase { "format line twice", Header + "dotfont 1\n", 4, "only once" },
    ErrorCase { "unknown statement", Header + "colour red\n", 4, "unknown statement 'colour'" },
    ErrorCase { "height not a number", "dotfont 1\nheight seven\n", 2, "'height' needs a whole number from 1 to 255, not 'seven'" },
    ErrorCase { "height 0", "dotfont 1\nheight 0\n", 2, "'height' needs a whole number" },
    ErrorCase { "width too large", "dotfont 1\nwidth 256\n", 2, "'width' needs a whole number" },
    ErrorCase { "negative spacing", "dotfont 1\nspacing -1\n", 2, "'spacing' needs a whole number from 0" },
    ErrorCase { "height twice", Header + "height 3\n", 4, "'height' is given twice" },
    ErrorCase { "proportional with a value", Header + "proportional yes\n", 4, "takes no value" },
    ErrorCase { "glyph before height", "dotfont 1\nwidth 2\nglyph A\n", 3, "'height' must be given before the first glyph" },
    ErrorCase { "glyph before width", "dotfont 1\nheight 2\nglyph A\n", 3, "'width' must be given" },
    ErrorCase { "setting after a glyph", Header + "glyph A\n##\n##\nspacing 1\n", 7, "'spacing' must come before the first glyph" },
    ErrorCase { "glyph with no character", Header + "glyph\n", 4, "'glyph' needs one character" },
    ErrorCase { "glyph with two characters", Header + "glyph AB\n", 4, "not 'AB'" },
    ErrorCase { "glyph with broken UTF-8", Header + "glyph \xC3\n", 4, "needs one character" },
    ErrorCase { "glyph of a surrogate", Header + "glyph U+D800\n", 4, "U+D800 is not a Unicode character" },
    ErrorCase { "glyph beyond Unicode", Header + "glyph U+110000\n", 4, "is not a Unicode character" },
    ErrorCase { "glyph with bad hex", Header + "glyph U+12G4\n", 4, "U+ and 4 to 6 hex digits" },
    ErrorCase { "glyph defined twice", Header + "glyph A\n##\n##\n\nglyph A\n", 8, "glyph 'A' is defined twice (first on line 4)" },
    ErrorCase { "row outside a glyph", Header + "##\n", 4, "outside a glyph" },
    ErrorCase { "other character in a row", Header + "glyph A\n#x\n", 5, "only '#' and '.', not 'x'" },
    ErrorCase { "row too narrow for a fixed font", Header + "glyph A\n#\n", 5, "a row of 1 dot; the font's width is 2" },
    ErrorCase { "uneven rows", "dotfont 1\nheight 2\nwidth 2\nproportional\nglyph A\n###\n##\n", 7, "its first row has 3" },
    ErrorCase { "too many rows", Header + "glyph A\n##\n##\n##\n", 7, "glyph 'A' has more than 2 rows" },
    ErrorCase { "too few rows, named at the glyph", Header + "glyph A\n##\nglyph B\n##\n##\n", 4, "glyph 'A' has 1 row; the font is 2 high" },
    ErrorCase { "too few rows in the last glyph", Header + "glyph A\n##\n##\nglyph U+0020\n", 7, "glyph U+0020 has 0 rows" },
    ErrorCase { "no glyph", Header + "; nothing else\n", 4, "the font has no glyph" },
    ErrorCase { "fallback without glyph", Header + "fallback ?\nglyph A\n##\n##\n", 4, "the fallback '?' has no glyph" }));

}
