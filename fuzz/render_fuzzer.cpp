// Renders any UTF-8 (broken sequences included) with the standard font and
// with a proportional one. Every cell of the standard font keeps its top
// and bottom rows and its last column blank, and no character, however it
// decomposes, gives more than a few glyphs. AddressSanitizer watches the
// glyph copies.

#include <panneau/dotfont.h>

#include <QList>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "render_fuzzer: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what)
{
    if (!condition)
        Fail(what);
}

std::optional<TDotFont> proportional;

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    proportional.emplace(3, 2, 1, TDotFont::Pitch::Proportional);
    proportional->AddGlyph(U'i', { "#", "#", "#" });
    proportional->AddGlyph(U'M', { "#...#", "##.##", "#.#.#" });
    proportional->AddGlyph(U'e', { "##", "#.", "##" });
    proportional->SetFallback(U'e');
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const qsizetype codes = text.toUcs4().size();

    const TDotFont& standard = TDotFont::Standard();
    const std::uint8_t lit = size > 0 ? bytes[0] : 1;
    const TByteMatrix matrix = standard.Render(text, lit);
    Check(matrix.Height() == 7, "the standard font is 7 rows high");
    Check(matrix.Width() % 6 == 0, "the standard font's cells are 6 columns wide");
    Check(matrix.Width() == standard.TextWidth(text), "Render and TextWidth disagree");
    Check(matrix.Width() <= 6 * 4 * codes, "a character gave more than four glyphs");
    for (int r = 0; r < matrix.Height(); ++r) {
        for (int c = 0; c < matrix.Width(); ++c) {
            const std::uint8_t dot = matrix.At(c, r);
            Check(dot == 0 || dot == lit, "a dot other than 0 and the lit value");
            if (r == 0 || r == 6 || c % 6 == 5)
                Check(dot == 0, "a lit dot on a cell's border");
        }
    }

    const TByteMatrix narrow = proportional->Render(text);
    Check(narrow.Height() == 3, "the proportional font is 3 rows high");
    Check(narrow.Width() == proportional->TextWidth(text), "proportional Render and TextWidth disagree");
    return 0;
}
