// Reads any bytes as a font file of any kind that TDotFont::FromData tells
// apart: BDF, PCF, gzip-compressed PCF and the project's own text. A
// refused file must raise EDotFontError and nothing else; an accepted font
// must have glyphs on a line of 1 to 255 rows, render each of them and a
// text of them (in a line, stacked and turned) at the sizes it reports,
// with nothing but 0 and 1 in the matrices. AddressSanitizer watches the
// glyph copies, whose bitmaps may reach beyond their advance and the line.

#include <panneau/dotfont.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

using namespace Panneau;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fontdata_fuzzer: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what)
{
    if (!condition)
        Fail(what);
}

void CheckDots(const TByteMatrix& matrix)
{
    const std::uint8_t* data = matrix.data();
    Check((data == nullptr) == (std::int64_t(matrix.width()) * matrix.height() == 0), "a matrix with dots has bytes");
    for (std::size_t k = 0; k < std::size_t(matrix.width()) * std::size_t(matrix.height()); ++k)
        Check(data[k] <= 1, "a dot other than 0 and 1");
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    std::optional<TDotFont> loaded;
    try {
        loaded.emplace(TDotFont::fromData(std::string_view(reinterpret_cast<const char*>(bytes), size)));
    } catch (const EDotFontError&) {
        return 0;
    }
    const TDotFont& font = *loaded;
    Check(font.height() >= 1 && font.height() <= 255, "a line outside 1 to 255 rows");
    Check(font.ascent() >= 0 && font.ascent() <= font.height(), "a baseline outside the line");
    const std::vector<char32_t> codes = font.characters();
    Check(!codes.empty(), "an accepted font without glyphs");
    // The first few hundred glyphs, and a line of them; a font of tens of
    // thousands would make one input take minutes.
    QString line;
    for (std::size_t k = 0; k < codes.size() && k < 300; ++k) {
        const QString text = QString::fromUcs4(&codes[k], 1);
        line += text;
        const TByteMatrix glyph = font.render(text);
        Check(glyph.height() == font.height(), "a glyph rendered at another height");
        Check(glyph.width() == font.textWidth(text), "Render and TextWidth disagree on a glyph");
        CheckDots(glyph);
    }
    const TByteMatrix rendered = font.render(line);
    Check(rendered.width() == font.textWidth(line), "Render and TextWidth disagree");
    CheckDots(rendered);
    const TByteMatrix turned = font.renderTurned(line, TDotFont::Turn::Clockwise);
    Check(turned.width() == rendered.height() && turned.height() == rendered.width(), "a turned line of another size");
    const TByteMatrix stacked = font.renderStacked(line.left(40));
    CheckDots(stacked);
    return 0;
}
