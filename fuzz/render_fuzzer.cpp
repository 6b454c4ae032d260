// Renders any UTF-8 (broken sequences included) with the standard font and
// with a proportional one, and with one of the fonts people load, chosen
// by the first byte: Unifont and misc-fixed from their PCF files and
// DejaVu Sans as an outline font. Every cell of the standard font keeps
// its top and bottom rows and its last column blank, and no character,
// however it decomposes, gives more than a few glyphs; any font renders
// any text (right-to-left runs, Arabic joining) at the width it reports,
// in a line, stacked and turned, with only 0 and the lit value.
// AddressSanitizer watches the glyph copies.

#include <panneau/dotfont.h>

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace Panneau;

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
std::vector<TDotFont> loaded;

void CheckLine(const TByteMatrix& matrix, int height, std::int64_t width, std::uint8_t lit)
{
    Check(matrix.Height() == height || matrix.IsEmpty(), "a line of another height");
    Check(matrix.Width() == width, "Render and TextWidth disagree");
    for (std::size_t k = 0; k < std::size_t(matrix.Width()) * std::size_t(matrix.Height()); ++k)
        Check(matrix.Data()[k] == 0 || matrix.Data()[k] == lit, "a dot other than 0 and the lit value");
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    proportional.emplace(3, 2, 1, TDotFont::Pitch::Proportional);
    proportional->AddGlyph(U'i', { "#", "#", "#" });
    proportional->AddGlyph(U'M', { "#...#", "##.##", "#.#.#" });
    proportional->AddGlyph(U'e', { "##", "#.", "##" });
    proportional->SetFallback(U'e');

    // The outline font needs Qt's font database, and so an application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "render_fuzzer";
    static char* argv[] = { name, nullptr };
    new QGuiApplication(argc, argv);
    try {
        loaded.push_back(TDotFont::Load("/usr/share/fonts/X11/misc/unifont.pcf.gz"));
        loaded.push_back(TDotFont::Load("/usr/share/fonts/X11/misc/6x13.pcf.gz"));
        const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        Check(id >= 0, "DejaVu Sans cannot be loaded");
        QFont dejavu(QFontDatabase::applicationFontFamilies(id).front());
        dejavu.setPixelSize(11);
        loaded.push_back(TDotFont::FromFont(dejavu));
    } catch (const EDotFontError& error) {
        std::fprintf(stderr, "render_fuzzer: %s (scripts/install-deps installs the fonts)\n", error.what());
        std::abort();
    }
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

    TDotFont font = loaded[lit % loaded.size()];
    font.SetSpacing(lit % 3);
    CheckLine(font.Render(text, lit), font.Height(), font.TextWidth(text), lit);
    const TByteMatrix turned = font.RenderTurned(text, lit % 2 ? TDotFont::Turn::Clockwise : TDotFont::Turn::CounterClockwise, lit);
    Check(turned.IsEmpty() || (turned.Width() == font.Height() && turned.Height() == font.TextWidth(text)),
          "a turned line of another size");
    const TByteMatrix stacked = font.RenderStacked(text, lit);
    const std::int64_t step = font.Height() + font.Spacing();
    Check(stacked.IsEmpty() || (stacked.Height() % step == 0 && stacked.Height() <= 4 * step * codes),
          "a stack of another height");
    return 0;
}
