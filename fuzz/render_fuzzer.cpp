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
    Check(matrix.height() == height || matrix.isEmpty(), "a line of another height");
    Check(matrix.width() == width, "Render and TextWidth disagree");
    for (std::size_t k = 0; k < std::size_t(matrix.width()) * std::size_t(matrix.height()); ++k)
        Check(matrix.data()[k] == 0 || matrix.data()[k] == lit, "a dot other than 0 and the lit value");
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    proportional.emplace(3, 2, 1, TDotFont::Pitch::Proportional);
    proportional->addGlyph(U'i', { "#", "#", "#" });
    proportional->addGlyph(U'M', { "#...#", "##.##", "#.#.#" });
    proportional->addGlyph(U'e', { "##", "#.", "##" });
    proportional->setFallback(U'e');

    // The outline font needs Qt's font database, and so an application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "render_fuzzer";
    static char* argv[] = { name, nullptr };
    new QGuiApplication(argc, argv);
    {
        loaded.push_back(TDotFont::load("/usr/share/fonts/X11/misc/unifont.pcf.gz"));
        loaded.push_back(TDotFont::load("/usr/share/fonts/X11/misc/6x13.pcf.gz"));
        const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        Check(id >= 0, "DejaVu Sans cannot be loaded");
        QFont dejavu(QFontDatabase::applicationFontFamilies(id).front());
        dejavu.setPixelSize(11);
        loaded.push_back(TDotFont::fromFont(dejavu));
        for (const TDotFont& font : loaded) {
            if (!font.isValid()) {
                std::fprintf(stderr, "render_fuzzer: %s (scripts/install-deps installs the fonts)\n", qPrintable(font.errorString()));
                std::abort();
            }
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const qsizetype codes = text.toUcs4().size();

    const TDotFont& standard = TDotFont::standard();
    const std::uint8_t lit = size > 0 ? bytes[0] : 1;
    const TByteMatrix matrix = standard.render(text, lit);
    Check(matrix.height() == 7, "the standard font is 7 rows high");
    Check(matrix.width() % 6 == 0, "the standard font's cells are 6 columns wide");
    Check(matrix.width() == standard.textWidth(text), "Render and TextWidth disagree");
    Check(matrix.width() <= 6 * 4 * codes, "a character gave more than four glyphs");
    for (int r = 0; r < matrix.height(); ++r) {
        for (int c = 0; c < matrix.width(); ++c) {
            const std::uint8_t dot = matrix.at(c, r);
            Check(dot == 0 || dot == lit, "a dot other than 0 and the lit value");
            if (r == 0 || r == 6 || c % 6 == 5)
                Check(dot == 0, "a lit dot on a cell's border");
        }
    }

    const TByteMatrix narrow = proportional->render(text);
    Check(narrow.height() == 3, "the proportional font is 3 rows high");
    Check(narrow.width() == proportional->textWidth(text), "proportional Render and TextWidth disagree");

    TDotFont font = loaded[lit % loaded.size()];
    font.setSpacing(lit % 3);
    CheckLine(font.render(text, lit), font.height(), font.textWidth(text), lit);
    const TByteMatrix turned = font.renderTurned(text, lit % 2 ? TDotFont::Turn::Clockwise : TDotFont::Turn::CounterClockwise, lit);
    Check(turned.isEmpty() || (turned.width() == font.height() && turned.height() == font.textWidth(text)),
          "a turned line of another size");
    const TByteMatrix stacked = font.renderStacked(text, lit);
    const std::int64_t step = font.height() + font.spacing();
    Check(stacked.isEmpty() || (stacked.height() % step == 0 && stacked.height() <= 4 * step * codes),
          "a stack of another height");
    return 0;
}
