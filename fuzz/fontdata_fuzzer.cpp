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
    const std::uint8_t* data = matrix.Data();
    Check((data == nullptr) == (std::int64_t(matrix.Width()) * matrix.Height() == 0), "a matrix with dots has bytes");
    for (std::size_t k = 0; k < std::size_t(matrix.Width()) * std::size_t(matrix.Height()); ++k)
        Check(data[k] <= 1, "a dot other than 0 and 1");
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    std::optional<TDotFont> loaded;
    try {
        loaded.emplace(TDotFont::FromData(std::string_view(reinterpret_cast<const char*>(bytes), size)));
    } catch (const EDotFontError&) {
        return 0;
    }
    const TDotFont& font = *loaded;
    Check(font.Height() >= 1 && font.Height() <= 255, "a line outside 1 to 255 rows");
    Check(font.Ascent() >= 0 && font.Ascent() <= font.Height(), "a baseline outside the line");
    const std::vector<char32_t> codes = font.Characters();
    Check(!codes.empty(), "an accepted font without glyphs");
    // The first few hundred glyphs, and a line of them; a font of tens of
    // thousands would make one input take minutes.
    QString line;
    for (std::size_t k = 0; k < codes.size() && k < 300; ++k) {
        const QString text = QString::fromUcs4(&codes[k], 1);
        line += text;
        const TByteMatrix glyph = font.Render(text);
        Check(glyph.Height() == font.Height(), "a glyph rendered at another height");
        Check(glyph.Width() == font.TextWidth(text), "Render and TextWidth disagree on a glyph");
        CheckDots(glyph);
    }
    const TByteMatrix rendered = font.Render(line);
    Check(rendered.Width() == font.TextWidth(line), "Render and TextWidth disagree");
    CheckDots(rendered);
    const TByteMatrix turned = font.RenderTurned(line, TDotFont::Turn::Clockwise);
    Check(turned.Width() == rendered.Height() && turned.Height() == rendered.Width(), "a turned line of another size");
    const TByteMatrix stacked = font.RenderStacked(line.left(40));
    CheckDots(stacked);
    return 0;
}
