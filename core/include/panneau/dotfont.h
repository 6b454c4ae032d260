#pragma once

#include <panneau/bytematrix.h>

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QFont;

// A font that a panel can show: glyphs on a line height() dots high, each
// followed by spacing() blank columns when text is rendered. A fixed font
// has every glyph width() columns wide; a proportional one lets each glyph
// have its own width, and width() is then the width of the blank that
// stands in for characters with no glyph.
//
// Where the glyphs come from: pictures of '#' (lit) and '.' (unlit) given
// in code or in the font file format below; the standard bitmap font
// formats BDF and PCF (plain or gzip-compressed), read through FreeType,
// each glyph with its own advance and offsets and standing on the font's
// baseline, Ascent() rows below the top of the line; and any outline font
// that Qt can use, turned into dots without antialiasing as glyphs are
// first needed. docs/fonts.md compares the formats.
//
// Text is laid out in visual order by the Unicode bidirectional algorithm
// (FriBiDi): a Hebrew or Arabic phrase reads right to left with the
// numbers and Latin words in it kept in their own order, and Arabic
// letters take their joined presentation forms wherever the font has them.
//
// Which glyph shows a character:
//   1. the character's own glyph;
//   2. a combining mark or an invisible format character (such as a
//      zero-width joiner) shows nothing;
//   3. the same letter in the other case (lower-case text in a font of
//      capitals shows in capitals);
//   4. the parts of its Unicode decomposition, each by these rules, so that
//      accented letters show their base letter (é → E, Ç → C, ﬁ → FI,
//      a no-break space → a space);
//   5. for Latin letters that have no decomposition: ß → SS, æ → AE,
//      œ → OE, ø → O, đ and ð → D, ł → L, ħ → H, ı → I, ŧ → T, þ → TH
//      (each in either case);
//   6. the fallback glyph: the glyph of Fallback() (a space unless set),
//      or a blank width() columns wide when the font has none.
//
// The font file format (load, parse): UTF-8 text, one statement a line;
// blank lines and lines whose first non-blank character is ';' are
// skipped, and spaces around a line are ignored.
//
//   dotfont 1          the first statement: the format and its version
//   height 7           dots per glyph column, 1 to 255 (required)
//   width 5            glyph width, 1 to 255 (required); see above
//   spacing 1          blank columns after each glyph, 0 to 255 (default 0)
//   proportional       glyphs may differ from `width` (default: fixed)
//   fallback ?         the glyph for characters that have no other
//   glyph A            starts a glyph; `height` rows of '#' and '.' follow
//   #####
//   #...#
//   ...
//
// A character is written as itself or as U+ and 4 to 6 hex digits
// (`glyph U+0020` for the space). The settings come before the first
// glyph. A file with any error is refused as a whole: errorString() names
// the line and the cause ("line 12: glyph 'A' has 6 rows; the font is 7
// high").
class TDotFont
{
public:
    enum class Pitch { Fixed, Proportional };

    // A font with no glyphs yet. Heights and widths outside 1 to 255 and
    // spacings outside 0 to 255 give an invalid font (isValid() false, one
    // blank dot high and wide) whose errorString() says why, with a
    // warning.
    TDotFont(int height, int width, int spacing = 0, Pitch pitch = Pitch::Fixed);

    // The 6 x 7 sign-board font: 5 x 5 shapes with a blank row above and
    // below and one blank column after, for the capitals A to Z, the digits
    // and the punctuation and symbols . , : ; ! ? - + / ' " ( ) % & # = * <
    // > _ @ and the space.
    static const TDotFont& standard();

    // Reads a font file: a BDF, PCF or gzip-compressed PCF font, or the
    // format above, told apart by their content. A file that cannot be
    // read, holds no font of these kinds or a broken one gives an invalid
    // font (isValid() false, no glyphs) whose errorString() says why, for
    // the format above naming the line ("line 12: ..."), also in `error`
    // when given, with a warning. Nothing is kept from a refused file.
    static TDotFont load(const QString& path, QString* error = nullptr);
    // The same from the bytes of a file.
    static TDotFont fromData(std::string_view bytes, QString* error = nullptr);
    // Reads text in the format above only.
    static TDotFont parse(std::string_view text, QString* error = nullptr);

    // An outline font that Qt can use, at its pixel size (its point size
    // taken as pixels when it has none), without antialiasing: a glyph is
    // made on its first use and kept. The line is the font's ascent plus
    // descent, rounded up, high. Needs a QGuiApplication; a line outside
    // 1 to 255 dots gives an invalid font, as load does.
    static TDotFont fromFont(const QFont& font, QString* error = nullptr);
    // False for a font that a loader refused; errorString() says why.
    bool isValid() const { return FError.isEmpty(); }
    QString errorString() const { return FError; }
    // The largest pixel size of `font` whose line, as fromFont makes it,
    // fits `rows` rows; 0 when none does.
    static int pixelSizeForRows(const QFont& font, int rows);

    int height() const { return FHeight; }
    int width() const { return FWidth; }
    int spacing() const { return FSpacing; }
    // The letter spacing: blank columns after each glyph, 0 to 255 (other
    // values are ignored).
    void setSpacing(int value);
    Pitch pitch() const { return FPitch; }
    // Rows from the top of the line to the baseline: the font's ascent, or
    // height() for a font drawn as pictures, which has no baseline of its
    // own.
    int ascent() const { return FAscent; }

    // Adds or replaces the glyph of `code` from its picture, one string a
    // row, '#' lit and '.' unlit. A picture that has the wrong number of
    // rows, uneven rows, another character, or (fixed fonts) a width other
    // than width() is refused: false, the font unchanged, a warning, and
    // the reason in `error` when given.
    bool addGlyph(char32_t code, std::initializer_list<std::string_view> rows, QString* error = nullptr);
    bool addGlyph(char32_t code, const std::vector<std::string>& rows, QString* error = nullptr);
    // Whether `code` has a glyph of its own (an outline font: whether the
    // font has one).
    bool hasGlyph(char32_t code) const;
    // The characters that have a glyph of their own, in code order; of an
    // outline font, those whose glyphs have been made so far.
    std::vector<char32_t> characters() const;

    char32_t fallback() const { return FFallback; }
    void setFallback(char32_t code) { FFallback = code; }

    // One line of text as a matrix height() rows high: each glyph followed
    // by spacing() blank columns, the last one too, lit dots set to `lit`.
    // A line too large for a matrix gives a null matrix, with a warning.
    TByteMatrix render(const QString& text, std::uint8_t lit = 1) const;
    // The same line laid out alike, each character's dots set to its own
    // byte: `litOfChar` holds one per character (code point) of `text`, in
    // the order written, whatever order the line shows them in. A
    // character given 0 leaves its place blank; one past the end lights 1.
    TByteMatrix render(const QString& text, const std::vector<std::uint8_t>& litOfChar) const;
    // The width render gives the text, without rendering it.
    std::int64_t textWidth(const QString& text) const;

    // Vertical text for boards mounted upright. renderStacked sets the
    // letters one below the other in reading order, each centred across a
    // column as wide as the widest, followed by spacing() blank rows.
    // renderTurned renders the line as render does and turns it a quarter
    // turn, so that it reads from top to bottom (Clockwise) or from bottom
    // to top (CounterClockwise). Both give a null matrix as render does.
    enum class Turn { Clockwise, CounterClockwise };
    TByteMatrix renderStacked(const QString& text, std::uint8_t lit = 1) const;
    TByteMatrix renderTurned(const QString& text, Turn turn, std::uint8_t lit = 1) const;

    // Fonts are equal when they show every text alike.
    friend bool operator==(const TDotFont& a, const TDotFont& b);
    friend bool operator!=(const TDotFont& a, const TDotFont& b) { return !(a == b); }

private:
    // What fromFont keeps of the outline font, shared by copies of the font.
    class OutlineSource;

    // One glyph: a bitmap of Width x Rows bytes of 0 and 1 row by row, its
    // first column Left columns from the pen (negative to the left of it)
    // and its first row Top rows below the top of the line; the pen then
    // moves Advance columns on. A glyph drawn as a picture fills the line
    // and advances by its width.
    struct Glyph
    {
        int Advance { 0 };
        int Left { 0 };
        int Top { 0 };
        int Width { 0 };
        int Rows { 0 };
        std::vector<std::uint8_t> Dots;
        bool operator==(const Glyph& other) const
        {
            return Advance == other.Advance && Left == other.Left && Top == other.Top && Width == other.Width
                && Rows == other.Rows && Dots == other.Dots;
        }
    };
    using GlyphMap = std::map<char32_t, Glyph>;

    // A BDF or PCF font, read through FreeType.
    static TDotFont readBitmapFont(std::string_view bytes);
    // The readings, which throw what they refuse; the loaders catch it.
    static TDotFont readFile(const QString& path);
    static TDotFont readData(std::string_view bytes);
    static TDotFont readText(std::string_view text);
    static TDotFont readOutline(const QFont& font);
    template <class Read>
    static TDotFont caught(Read read, QString* error);
    // Adds a glyph made from a font's own metrics, unchecked.
    void putGlyph(char32_t code, Glyph glyph);
    GlyphMap& ownGlyphs();
    // The glyphs that show `text`, by the rules above, in visual order;
    // with `charOf`, for each glyph the index of the character (code
    // point) of the text that it shows.
    std::vector<const Glyph*> glyphsFor(const QString& text, std::vector<std::size_t>* charOf = nullptr) const;
    std::vector<const Glyph*> glyphsFor(const std::u32string& codes, std::vector<std::size_t>* charOf = nullptr) const;
    // Draws `glyph` with its pen at column `pen` of a line whose top is
    // row `lineTop` of `matrix`, keeping to columns clipLeft to clipRight.
    void drawGlyph(const Glyph& glyph, TByteMatrix& matrix, std::int64_t pen, std::int32_t lineTop,
                   std::int64_t clipLeft, std::int64_t clipRight, std::uint8_t lit) const;
    // One line of `glyphs`, each lit with `lit`, or with the byte
    // `litOfChar` gives the character `charOf` says the glyph shows.
    TByteMatrix renderGlyphs(const std::vector<const Glyph*>& glyphs, const std::vector<std::size_t>* charOf,
                             const std::vector<std::uint8_t>* litOfChar, std::uint8_t lit) const;
    bool addPicture(char32_t code, const std::string_view* rows, std::size_t count, QString* error);
    // Adds a glyph from its picture, throwing EDotFontError for a bad one.
    void putPicture(char32_t code, const std::string_view* rows, std::size_t count);
    // The renderings, which throw EOutOfMemory for a line too large.
    TByteMatrix stacked(const QString& text, std::uint8_t lit) const;
    TByteMatrix turned(const QString& text, Turn turn, std::uint8_t lit) const;
    const Glyph* find(char32_t code) const;
    bool appendGlyphs(char32_t code, std::vector<const Glyph*>& out, int depth) const;
    const Glyph& fallbackGlyph() const;

    int FHeight;
    int FWidth;
    int FSpacing;
    Pitch FPitch;
    int FAscent;
    char32_t FFallback { U' ' };
    // Shared by copies until one of them changes its glyphs: a font read
    // from a file may hold tens of thousands.
    std::shared_ptr<GlyphMap> FGlyphs;
    std::shared_ptr<OutlineSource> FOutline;
    // The blank used when the fallback character has no glyph either.
    Glyph FBlank;
    // Why a loader refused the font; empty for a usable one.
    QString FError;
};
