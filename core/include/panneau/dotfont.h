#pragma once

#include <panneau/bytematrix.h>
#include <panneau/exceptions.h>

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A font that a panel can show: glyphs Height() dots high, drawn as
// pictures of '#' (lit) and '.' (unlit), each followed by Spacing() blank
// columns when text is rendered. A fixed font has every glyph Width()
// columns wide; a proportional one lets each glyph have its own width, and
// Width() is then the width of the blank that stands in for characters
// with no glyph.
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
//      or a blank Width() columns wide when the font has none.
//
// The font file format (Load, Parse): UTF-8 text, one statement a line;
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
// glyph. A file with any error is refused as a whole: EDotFontError names
// the line and the cause ("line 12: glyph 'A' has 6 rows; the font is 7
// high").
class TDotFont
{
public:
    enum class Pitch { Fixed, Proportional };

    // A font with no glyphs yet. Heights and widths outside 1 to 255 and
    // spacings outside 0 to 255 throw EDotFontError.
    TDotFont(int height, int width, int spacing = 0, Pitch pitch = Pitch::Fixed);

    // The 6 x 7 sign-board font: 5 x 5 shapes with a blank row above and
    // below and one blank column after, for the capitals A to Z, the digits
    // and the punctuation and symbols . , : ; ! ? - + / ' " ( ) % & # = * <
    // > _ @ and the space.
    static const TDotFont& Standard();

    // Reads a font file or text in the format above; throws EDotFontError,
    // naming the line, when it holds an error, and when the file cannot be
    // read.
    static TDotFont Load(const QString& path);
    static TDotFont Parse(std::string_view text);

    int Height() const { return FHeight; }
    int Width() const { return FWidth; }
    int Spacing() const { return FSpacing; }
    Pitch GetPitch() const { return FPitch; }

    // Adds or replaces the glyph of `code` from its picture, one string a
    // row, '#' lit and '.' unlit. Throws EDotFontError for a picture that
    // has the wrong number of rows, uneven rows, another character, or
    // (fixed fonts) a width other than Width().
    void AddGlyph(char32_t code, std::initializer_list<std::string_view> rows);
    void AddGlyph(char32_t code, const std::vector<std::string>& rows);
    bool HasGlyph(char32_t code) const { return FGlyphs.count(code) != 0; }
    // The characters that have a glyph of their own, in code order.
    std::vector<char32_t> Characters() const;

    char32_t Fallback() const { return FFallback; }
    void SetFallback(char32_t code) { FFallback = code; }

    // One line of text as a matrix Height() rows high: each glyph followed
    // by Spacing() blank columns, the last one too, lit dots set to `lit`.
    // Throws EOutOfMemory when the line would be too wide for a matrix.
    TByteMatrix Render(const QString& text, std::uint8_t lit = 1) const;
    // The width Render gives the text, without rendering it.
    std::int64_t TextWidth(const QString& text) const;

    // Fonts are equal when they show every text alike.
    friend bool operator==(const TDotFont& a, const TDotFont& b);
    friend bool operator!=(const TDotFont& a, const TDotFont& b) { return !(a == b); }

private:
    // One glyph, Width x Height bytes of 0 and 1 row by row.
    struct Glyph
    {
        int Width { 0 };
        std::vector<std::uint8_t> Dots;
        bool operator==(const Glyph& other) const { return Width == other.Width && Dots == other.Dots; }
    };
    // The glyphs that show `text`, by the rules above.
    std::vector<const Glyph*> GlyphsFor(const QString& text) const;
    void AddGlyph(char32_t code, const std::string_view* rows, std::size_t count);
    const Glyph* Find(char32_t code) const;
    bool AppendGlyphs(char32_t code, std::vector<const Glyph*>& out, int depth) const;
    const Glyph& FallbackGlyph() const;

    int FHeight;
    int FWidth;
    int FSpacing;
    Pitch FPitch;
    char32_t FFallback { U' ' };
    std::map<char32_t, Glyph> FGlyphs;
    // The blank used when the fallback character has no glyph either.
    Glyph FBlank;
};

// A font that cannot be made: a file or a picture with an error. Line() is
// the line of the file where it lies, 0 when there is none.
class EDotFontError : public Exception
{
public:
    EDotFontError(int line, const std::string& cause);
    int Line() const { return FLine; }

private:
    int FLine;
};
