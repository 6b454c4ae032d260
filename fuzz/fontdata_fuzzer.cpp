// Reads any bytes as a font file of any kind that TDotFont::fromData tells
// apart: BDF, PCF, gzip-compressed PCF and the project's own text. A
// refused file must give an invalid font that says why, and throw
// nothing; an accepted font
// must have glyphs on a line of 1 to 255 rows, render each of them and a
// text of them (in a line, stacked and turned) at the sizes it reports,
// with nothing but 0 and 1 in the matrices. AddressSanitizer watches the
// glyph copies, whose bitmaps may reach beyond their advance and the line.

#include <panneau/dotfont.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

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
    // A refusal warns as well; the fuzzer reads what it returns instead.
    static const QtMessageHandler quiet = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    Q_UNUSED(quiet);
    QString error;
    const TDotFont font = TDotFont::fromData(std::string_view(reinterpret_cast<const char*>(bytes), size), &error);
    if (!font.isValid()) {
        Check(!error.isEmpty() && error == font.errorString(), "a refusal that does not say why");
        return 0;
    }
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
        Check(glyph.width() == font.textWidth(text), "render and textWidth disagree on a glyph");
        CheckDots(glyph);
    }
    const TByteMatrix rendered = font.render(line);
    Check(rendered.width() == font.textWidth(line), "render and textWidth disagree");
    CheckDots(rendered);
    const TByteMatrix turned = font.renderTurned(line, TDotFont::Turn::Clockwise);
    Check(turned.width() == rendered.height() && turned.height() == rendered.width(), "a turned line of another size");
    const TByteMatrix stacked = font.renderStacked(line.left(40));
    CheckDots(stacked);
    return 0;
}
