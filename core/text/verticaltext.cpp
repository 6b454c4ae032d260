// Vertical text: letters stacked in a column, and a whole line turned a
// quarter turn, for boards mounted upright.

#include <panneau/dotfont.h>

#include "bytematrix_p.h"

#include <QList>

#include <limits>

using namespace Panneau;

TByteMatrix TDotFont::renderStacked(const QString& text, std::uint8_t lit) const
{
    return MatrixOrNull("TDotFont::renderStacked", [&] { return stacked(text, lit); });
}

TByteMatrix TDotFont::stacked(const QString& text, std::uint8_t lit) const
{
    // Stacked letters are read one by one from the top: they keep the
    // order they are written in, and each stands on its own, unjoined.
    const QList<uint> ucs4 = text.toUcs4();
    const std::vector<const Glyph*> glyphs = glyphsFor(std::u32string(ucs4.begin(), ucs4.end()));
    int width = 0;
    for (const Glyph* glyph : glyphs)
        width = std::max(width, glyph->Advance);
    const std::int64_t step = FHeight + FSpacing;
    const std::int64_t height = step * std::int64_t(glyphs.size());
    if (height > std::numeric_limits<std::int32_t>::max())
        throw EOutOfMemory();
    TByteMatrix matrix = AllocatedMatrix(width, std::int32_t(height));
    std::int32_t top = 0;
    for (const Glyph* glyph : glyphs) {
        drawGlyph(*glyph, matrix, (width - glyph->Advance) / 2, top, 0, width, lit);
        top += std::int32_t(step);
    }
    return matrix;
}

TByteMatrix TDotFont::renderTurned(const QString& text, Turn turn, std::uint8_t lit) const
{
    return MatrixOrNull("TDotFont::renderTurned", [&] { return turned(text, turn, lit); });
}

TByteMatrix TDotFont::turned(const QString& text, Turn turn, std::uint8_t lit) const
{
    const TByteMatrix line = renderGlyphs(glyphsFor(text), nullptr, nullptr, lit);
    const std::int32_t cols = line.width();
    const std::int32_t rows = line.height();
    TByteMatrix result = AllocatedMatrix(rows, cols);
    if (result.isEmpty())
        return result;
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c = 0; c < cols; ++c) {
            // Clockwise, the line's first column becomes the top row and
            // its top row the right-hand column; the other way round,
            // the first column becomes the bottom row.
            if (turn == Turn::Clockwise)
                result.set(rows - 1 - r, c, line.at(c, r));
            else
                result.set(r, cols - 1 - c, line.at(c, r));
        }
    }
    return result;
}
