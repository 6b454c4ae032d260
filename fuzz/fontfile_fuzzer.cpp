// Reads any bytes as a font file. A refused text must name a line that
// exists, in its message too; an accepted font must render each of its
// glyphs at its own width and any text at the width it reports, with
// nothing but 0 and 1 in the matrix.

#include <panneau/dotfont.h>

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fontfile_fuzzer: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what)
{
    if (!condition)
        Fail(what);
}

void CheckDots(const TByteMatrix& matrix, int height)
{
    Check(matrix.height() == height, "a rendered line is not the font's height");
    const std::uint8_t* data = matrix.data();
    Check((data == nullptr) == (matrix.width() == 0), "a matrix with columns has bytes");
    for (std::size_t k = 0; k < std::size_t(matrix.width()) * std::size_t(matrix.height()); ++k)
        Check(data[k] <= 1, "a dot other than 0 and 1");
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    std::size_t lines = 1;
    for (char c : text)
        lines += c == '\n';
    // A refusal warns as well; the fuzzer reads what it returns instead.
    static const QtMessageHandler quiet = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    Q_UNUSED(quiet);
    QString error;
    const TDotFont font = TDotFont::parse(text, &error);
    if (!font.isValid()) {
        // "line N: cause", N a line of the text.
        const QRegularExpressionMatch line = QRegularExpression(QStringLiteral("^line (\\d+): ")).match(error);
        Check(line.hasMatch(), "an error message that does not begin with its line");
        const qulonglong number = line.captured(1).toULongLong();
        Check(number >= 1 && number <= lines, "an error on a line that does not exist");
        return 0;
    }
    Check(!font.characters().empty(), "an accepted font without glyphs");
    for (char32_t code : font.characters()) {
        const TByteMatrix glyph = font.render(QString::fromUcs4(&code, 1));
        CheckDots(glyph, font.height());
        if (font.pitch() == TDotFont::Pitch::Fixed)
            Check(glyph.width() == font.width() + font.spacing(), "a glyph of a fixed font at another width");
    }
    const QString line = QString::fromUtf8(text.data(), qsizetype(size));
    const TByteMatrix rendered = font.render(line);
    CheckDots(rendered, font.height());
    Check(rendered.width() == font.textWidth(line), "render and textWidth disagree");
    return 0;
}
