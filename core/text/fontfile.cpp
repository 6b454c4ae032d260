// The font file reader: the format is described with TDotFont in
// <panneau/dotfont.h>. It reads the whole text before it makes a font, so a
// file with an error leaves nothing behind.

#include <panneau/dotfont.h>

#include "dotfonterror_p.h"
#include "fontlimits_p.h"

#include <QFile>
#include <QList>
#include <QStringDecoder>

#include <optional>

using namespace Panneau;

using DotFontLimits::CodeName;
using DotFontLimits::Count;
using DotFontLimits::MaxExtent;

namespace {

// The result is a view into the same text, so nothing is copied. The carriage return counts as
// blank because Read cuts at '\n' alone, which leaves one on each line of a CRLF file.
std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string Quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

// A number of 1 to 3 digits within [low, 255], or none.
std::optional<int> SmallNumber(std::string_view text, int low)
{
    // Three digits at most keep the sum small, so it can't overflow. "255" runs through 2, 25 and
    // 255 and passes; "256" fails the range test below, and a sign fails as a non-digit.
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > MaxExtent)
        return std::nullopt;
    return value;
}

// The value of 4 to 6 hex digits in either case, or none: "00E9" gives 14 * 16 + 9 = 233. Six
// digits can reach 0xFFFFFF, so the caller still has to test the Unicode range.
std::optional<char32_t> HexCode(std::string_view digits)
{
    if (digits.size() < 4 || digits.size() > 6)
        return std::nullopt;
    char32_t code = 0;
    for (char c : digits) {
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else
            return std::nullopt;
        code = code * 16 + char32_t(value);
    }
    return code;
}

// Takes the text line by line and keeps what it has learned so far: header, then settings, then
// glyphs. An error at any point throws, and the half-made font goes with the reader. Read consumes
// the font it built, so a reader serves for one call.
class Reader
{
public:
    explicit Reader(std::string_view text) : FText(text) {}
    TDotFont Read();

private:
    // Blames the line being read; the overload below is for errors found later than the line that
    // caused them.
    [[noreturn]] void Fail(const std::string& cause) const { throw EDotFontError(FLine, cause); }
    [[noreturn]] void Fail(int line, const std::string& cause) const { throw EDotFontError(line, cause); }
    void Statement(std::string_view keyword, std::string_view value);
    void Setting(std::string_view keyword, std::string_view value);
    void StartGlyph(std::string_view value);
    void Row(std::string_view row);
    void FinishGlyph();
    char32_t Code(std::string_view keyword, std::string_view value) const;

    // The glyph whose rows are still coming in. It joins the font when the next 'glyph' or the end
    // of the text shows that it is complete.
    struct PendingGlyph
    {
        char32_t Code;
        int Line;
        std::vector<std::string> Rows;
    };

    // A view, so the caller's text has to outlive the reader.
    std::string_view FText;
    int FLine { 0 };
    bool FSawHeader { false };
    std::optional<int> FHeight;
    std::optional<int> FWidth;
    std::optional<int> FSpacing;
    bool FProportional { false };
    // 0 until 'proportional' is given; as lines count from 1, this also tells whether it was.
    int FProportionalLine { 0 };
    std::optional<char32_t> FFallback;
    int FFallbackLine { 0 };
    // Empty until the first 'glyph', when the settings are final.
    std::optional<TDotFont> FFont;
    std::optional<PendingGlyph> FGlyph;
    // Where each glyph was defined, to point at the first of two.
    std::vector<std::pair<char32_t, int>> FDefined;
};

TDotFont Reader::Read()
{
    std::string_view rest = FText;
    // A byte-order mark that some editors write is no part of the text.
    if (rest.substr(0, 3) == "\xEF\xBB\xBF")
        rest.remove_prefix(3);
    // The second condition lets an empty text through once, so that FLine is 1 when the missing
    // header is reported. A newline at the end of the text adds no further line.
    while (!rest.empty() || FLine == 0) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = Trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        ++FLine;
        if (line.empty() || line.front() == ';')
            continue;
        // Rows are told by their first character, which is why comments begin with ';' and not
        // '#'. In "glyph #" the line begins with 'g', so it still reaches Statement.
        if (line.front() == '#' || line.front() == '.') {
            Row(line);
            continue;
        }
        // The keyword ends at the first blank and the rest, trimmed, is the value. A space can't
        // stand for itself in "glyph  ", since trimming leaves an empty value; it has to be
        // written U+0020.
        const std::size_t space = line.find_first_of(" \t");
        const std::string_view keyword = line.substr(0, space);
        const std::string_view value = space == std::string_view::npos ? std::string_view() : Trim(line.substr(space));
        Statement(keyword, value);
    }
    // Reached without a header only when the text holds nothing but blank lines and comments; any
    // other line would have failed in Statement or Row.
    if (!FSawHeader)
        Fail(1, "the text holds no font: it must begin with 'dotfont 1'");
    // No 'glyph' follows the last one to close it, so it is closed here, before the font is
    // judged.
    FinishGlyph();
    if (!FFont)
        Fail("the font has no glyph");
    // Settings come before all glyphs, so whether the fallback has one can't be known until the
    // end. The error points back to the line that named it.
    if (FFallback && !FFont->hasGlyph(*FFallback))
        Fail(FFallbackLine, "the fallback " + CodeName(*FFallback) + " has no glyph");
    return std::move(*FFont);
}

void Reader::Statement(std::string_view keyword, std::string_view value)
{
    if (!FSawHeader) {
        if (keyword != "dotfont" || value != "1")
            Fail("a font file begins with 'dotfont 1'");
        FSawHeader = true;
        return;
    }
    if (keyword == "dotfont")
        Fail("'dotfont' may be given only once, first");
    if (keyword == "glyph")
        return StartGlyph(value);
    if (keyword == "height" || keyword == "width" || keyword == "spacing" || keyword == "proportional" || keyword == "fallback")
        return Setting(keyword, value);
    Fail("unknown statement " + Quoted(keyword));
}

void Reader::Setting(std::string_view keyword, std::string_view value)
{
    // The font is made from the settings at the first glyph; a later one would have no effect, so
    // it is refused.
    if (FFont || FGlyph)
        Fail(Quoted(keyword) + " must come before the first glyph");
    const auto once = [&](bool given) {
        if (given)
            Fail(Quoted(keyword) + " is given twice");
    };
    if (keyword == "proportional") {
        once(FProportionalLine != 0);
        if (!value.empty())
            Fail("'proportional' takes no value");
        FProportional = true;
        FProportionalLine = FLine;
    } else if (keyword == "fallback") {
        once(FFallback.has_value());
        FFallback = Code(keyword, value);
        FFallbackLine = FLine;
    } else {
        std::optional<int>& field = keyword == "height" ? FHeight : keyword == "width" ? FWidth : FSpacing;
        once(field.has_value());
        // Glyphs may stand without a gap, but a height or width of 0 would leave no dots.
        const int low = keyword == "spacing" ? 0 : 1;
        field = SmallNumber(value, low);
        if (!field)
            Fail(Quoted(keyword) + " needs a whole number from " + std::to_string(low) + " to 255, not " + Quoted(value));
    }
}

// Reads the character named by a 'glyph' or 'fallback' value, as itself or as U+ with hex digits;
// it fails on the current line.
char32_t Reader::Code(std::string_view keyword, std::string_view value) const
{
    const std::string usage = Quoted(keyword) + " needs one character, or U+ and 4 to 6 hex digits";
    if (value.empty())
        Fail(usage);
    // The length test lets a lone "U" or "+" name itself. A bare "U+" goes on to the test below
    // and fails there as two characters.
    if (value.size() > 2 && value.substr(0, 2) == "U+") {
        const std::optional<char32_t> code = HexCode(value.substr(2));
        if (!code)
            Fail(usage);
        // Surrogates are halves of UTF-16 pairs and no characters, so they are refused along with
        // codes past the end of Unicode.
        if (*code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF))
            Fail(CodeName(*code) + " is not a Unicode character");
        return *code;
    }
    // One character in strict UTF-8: decoding and encoding again must give
    // back the same bytes, which rules out broken sequences.
    const QByteArray bytes(value.data(), qsizetype(value.size()));
    const QString decoded = QString::fromUtf8(bytes);
    const QList<uint> codes = decoded.toUcs4();
    // A letter followed by a combining mark decodes to two codes and is refused, even if it looks
    // like one character.
    if (codes.size() != 1 || decoded.toUtf8() != bytes)
        Fail(usage + ", not " + Quoted(value));
    return char32_t(codes.front());
}

void Reader::StartGlyph(std::string_view value)
{
    // Closes the glyph before this one first, so an error in it is reported ahead of any in the
    // new statement.
    FinishGlyph();
    const char32_t code = Code("glyph", value);
    // Both are needed even in a proportional font, as its constructor takes a width too. Row and
    // FinishGlyph rely on this test when they read FHeight and FWidth unchecked.
    if (!FHeight || !FWidth)
        Fail(std::string(!FHeight ? "'height'" : "'width'") + " must be given before the first glyph");
    for (const auto& [defined, line] : FDefined) {
        if (defined == code)
            Fail("glyph " + CodeName(code) + " is defined twice (first on line " + std::to_string(line) + ")");
    }
    FDefined.emplace_back(code, FLine);
    if (!FFont) {
        FFont.emplace(*FHeight, *FWidth, FSpacing.value_or(0),
                      FProportional ? TDotFont::Pitch::Proportional : TDotFont::Pitch::Fixed);
        if (FFallback)
            FFont->setFallback(*FFallback);
    }
    FGlyph = PendingGlyph { code, FLine, {} };
}

void Reader::Row(std::string_view row)
{
    if (!FSawHeader)
        Fail("a font file begins with 'dotfont 1'");
    if (!FGlyph)
        Fail("a row of dots outside a glyph: a glyph begins with 'glyph'");
    for (char dot : row) {
        if (dot != '#' && dot != '.')
            Fail("a row of dots holds only '#' and '.', not " + Quoted(std::string_view(&dot, 1)));
    }
    const std::string name = "glyph " + CodeName(FGlyph->Code);
    // Tested before the row is added: at height 7, the eighth row fails on its own line.
    if (int(FGlyph->Rows.size()) == *FHeight)
        Fail(name + " has more than " + std::to_string(*FHeight) + " rows");
    if (row.size() > std::size_t(MaxExtent))
        Fail(name + " is wider than 255 dots");
    if (!FProportional && row.size() != std::size_t(*FWidth))
        Fail(name + ": a row of " + Count(row.size(), "dot") + "; the font's width is " + std::to_string(*FWidth));
    // In a fixed font the test above has already settled the width, so this one matters for
    // proportional fonts, where the first row sets the width for the rest.
    if (!FGlyph->Rows.empty() && row.size() != FGlyph->Rows.front().size())
        Fail(name + ": a row of " + Count(row.size(), "dot") + "; its first row has " + std::to_string(FGlyph->Rows.front().size()));
    FGlyph->Rows.emplace_back(row);
}

void Reader::FinishGlyph()
{
    if (!FGlyph)
        return;
    // Moving out of an optional leaves it engaged; the reset is what marks that no glyph is open.
    // Without it the next call would handle the same glyph again.
    const PendingGlyph glyph = std::move(*FGlyph);
    FGlyph.reset();
    // Row stops extra rows, so a mismatch here means too few. The current line is already past the
    // glyph, hence the error names the line where it began.
    if (int(glyph.Rows.size()) != *FHeight)
        Fail(glyph.Line, "glyph " + CodeName(glyph.Code) + " has " + Count(glyph.Rows.size(), "row") + "; the font is "
                             + std::to_string(*FHeight) + " high");
    QString why;
    // The rows were checked as they came; this only keeps a missed case
    // from reaching the caller without its line.
    if (!FFont->addGlyph(glyph.Code, glyph.Rows, &why))
        Fail(glyph.Line, why.toStdString());
}

}

TDotFont TDotFont::readText(std::string_view text)
{
    return Reader(text).Read();
}

namespace {

// substr stops at the end of the bytes, so input shorter than the magic compares unequal and is
// not read past its end.
bool StartsWith(std::string_view bytes, std::string_view magic)
{
    return bytes.substr(0, magic.size()) == magic;
}

}

// Chooses the reader by the first bytes. The binary formats are tested first because their NUL
// bytes would fail the text test below. The "\x01" literal is split since 'f' and 'c' are hex
// digits and would be taken into the escape.
TDotFont TDotFont::readData(std::string_view bytes)
{
    // BDF is text that begins with its keyword; PCF has a binary magic,
    // and gzip its own, which FreeType's PCF reader unpacks.
    if (StartsWith(bytes, "STARTFONT") || StartsWith(bytes, "\x01" "fcp") || StartsWith(bytes, "\x1F\x8B"))
        return readBitmapFont(bytes);
    if (bytes.empty())
        throw EDotFontError(0, "the file is empty: it holds no font");
    // Text of the project's own format is UTF-8 without NUL bytes;
    // anything else is no font of any kind read here.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The string itself is not used: converting to QString is what runs the decoder, and
    // hasError() tells nothing before that.
    const QString decoded = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (bytes.find('\0') != std::string_view::npos || utf8.hasError())
        throw EDotFontError(0, "the file holds no font: it is neither BDF, PCF (plain or gzip-compressed) "
                               "nor dotfont text");
    return readText(bytes);
}

TDotFont TDotFont::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDotFontError(0, "cannot read the font file " + path.toStdString() + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    return readData(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// Turns the throwing readers into calls that report through a font and `error`, which may be null.
// Failure comes in two ways, a std::exception or a returned font that is not valid, and both end
// in the same warning, message and 1 by 1 font carrying the reason in FError.
template <class Read>
TDotFont TDotFont::caught(Read read, QString* error)
{
    QString why;
    try {
        TDotFont font = read();
        if (font.isValid()) {
            // Cleared on success, so a message from an earlier call can't be mistaken for one from
            // this call.
            if (error)
                error->clear();
            return font;
        }
        why = font.FError;
    } catch (const std::exception& refused) {
        why = QString::fromUtf8(refused.what());
    }
    qWarning("TDotFont: %s", qUtf8Printable(why));
    if (error)
        *error = why;
    TDotFont none(1, 1);
    none.FError = why;
    return none;
}

// The lambda here and in the calls below captures by reference, which holds because caught runs it
// before returning.
TDotFont TDotFont::load(const QString& path, QString* error)
{
    return caught([&] { return readFile(path); }, error);
}

TDotFont TDotFont::fromData(std::string_view bytes, QString* error)
{
    return caught([&] { return readData(bytes); }, error);
}

TDotFont TDotFont::parse(std::string_view text, QString* error)
{
    return caught([&] { return readText(text); }, error);
}

TDotFont TDotFont::fromFont(const QFont& font, QString* error)
{
    return caught([&] { return readOutline(font); }, error);
}
