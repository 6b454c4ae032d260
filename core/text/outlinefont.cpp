// Outline fonts as dot fonts: Qt finds and opens the font, and its raster
// painter draws each glyph without antialiasing into an image that is then
// read as dots.

#include "outlinesource_p.h"

#include "dotfonterror_p.h"
#include "fontlimits_p.h"

#include <QFont>
#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>

#include <cmath>

using namespace Panneau;

namespace {

// The font as fromFont uses it: at a pixel size, drawn without
// antialiasing, and without glyphs taken from other fonts.
QFont Prepared(const QFont& font, std::optional<int> pixelSize = std::nullopt)
{
    QFont prepared = font;
    // A given size wins. Otherwise a font sized in points, whose pixelSize() is -1, takes its
    // point size as pixels: 12 points become 12 pixels, and never less than 1.
    if (pixelSize)
        prepared.setPixelSize(*pixelSize);
    else if (prepared.pixelSize() <= 0)
        prepared.setPixelSize(std::max(1, int(std::lround(prepared.pointSizeF()))));
    prepared.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    return prepared;
}

// A line's measures in whole dots; Height covers ascent and descent.
struct LineMetrics
{
    int Ascent;
    int Height;
};

LineMetrics MetricsOf(const QRawFont& font)
{
    // The small allowance keeps rounding noise from adding a row: 12.0000001 gives 12, not 13.
    // Ascent and descent are rounded up apart so that the baseline falls between two rows: 9.2 and
    // 2.1 give 10 + 3 = 13.
    const int ascent = int(std::ceil(font.ascent() - 1e-6));
    const int descent = int(std::ceil(font.descent() - 1e-6));
    return { ascent, ascent + descent };
}

}

TDotFont::OutlineSource::OutlineSource(const QRawFont& font, int ascent, int height)
    : FFont(font)
    , FAscent(ascent)
    , FHeight(height)
{
}

// The lock is held while the glyph is made, so two threads can't make the same one. The pointer
// stays good for the life of the source: a std::map doesn't move its entries, and none is erased
// or replaced here.
const TDotFont::Glyph* TDotFont::OutlineSource::Find(char32_t code)
{
    const std::lock_guard<std::mutex> lock(FMutex);
    auto found = FGlyphs.find(code);
    if (found == FGlyphs.end())
        found = FGlyphs.emplace(code, Make(code)).first;
    return found->second ? &*found->second : nullptr;
}

// Codes come in ascending order, as the map keeps them; characters remembered as having no glyph
// are left out.
std::vector<char32_t> TDotFont::OutlineSource::Made() const
{
    const std::lock_guard<std::mutex> lock(FMutex);
    std::vector<char32_t> codes;
    for (const auto& [code, glyph] : FGlyphs) {
        if (glyph)
            codes.push_back(code);
    }
    return codes;
}

// Draws one glyph and cuts it down to its lit dots. Find calls it with FMutex held, so it must not
// lock again.
std::optional<TDotFont::Glyph> TDotFont::OutlineSource::Make(char32_t code) const
{
    if (!FFont.supportsCharacter(uint(code)))
        return std::nullopt;
    const QList<quint32> indexes = FFont.glyphIndexesForString(QString::fromUcs4(&code, 1));
    // Index 0 is the font's own missing-glyph picture, which must not pass for the character.
    if (indexes.size() != 1 || indexes.front() == 0)
        return std::nullopt;
    const QList<QPointF> advances = FFont.advancesForGlyphIndexes(indexes);
    Glyph glyph;
    glyph.Advance = std::clamp(int(std::lround(advances.front().x())), 0, DotFontLimits::MaxExtent);

    // An image wide enough for the glyph's outline, whatever its bearings,
    // with the baseline at the line's.
    const QRectF box = FFont.boundingRect(indexes.front());
    // One spare column on each side catches dots that rounding pushes past the outline. A box from
    // 0.4 to 6.2 gives left -1 and width 7 + 1 + 1 = 9. The height is the line's, so dots above or
    // below it are cut off.
    const int left = int(std::floor(box.left())) - 1;
    const int width = std::clamp(int(std::ceil(box.right())) + 1 - left, 1, 4 * DotFontLimits::MaxExtent);
    QImage image(width, FHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setPen(Qt::black);
        QGlyphRun run;
        run.setRawFont(FFont);
        run.setGlyphIndexes(indexes);
        run.setPositions({ QPointF(0, 0) });
        // Shifting by -left brings a glyph that reaches left of its origin into the image; row
        // FAscent is the baseline.
        painter.drawGlyphRun(QPointF(-left, FAscent), run);
    }
    // Half covered is lit: should a platform's painter still blend the
    // edges, the dots stay crisp.
    int firstCol = width, lastCol = -1, firstRow = FHeight, lastRow = -1;
    for (int r = 0; r < FHeight; ++r) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(r));
        for (int c = 0; c < width; ++c) {
            if (qAlpha(line[c]) >= 128) {
                firstCol = std::min(firstCol, c);
                lastCol = std::max(lastCol, c);
                firstRow = std::min(firstRow, r);
                lastRow = std::max(lastRow, r);
            }
        }
    }
    // Nothing is lit, as for a space: the glyph keeps its advance and has no dots.
    if (lastCol < 0)
        return glyph;
    // Undoes the shift, so Left counts from the glyph's origin, while Top counts from the top of
    // the line.
    glyph.Left = left + firstCol;
    glyph.Top = firstRow;
    glyph.Width = lastCol - firstCol + 1;
    glyph.Rows = lastRow - firstRow + 1;
    glyph.Dots.reserve(std::size_t(glyph.Width) * std::size_t(glyph.Rows));
    for (int r = firstRow; r <= lastRow; ++r) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(r));
        for (int c = firstCol; c <= lastCol; ++c)
            glyph.Dots.push_back(qAlpha(line[c]) >= 128 ? 1 : 0);
    }
    return glyph;
}

// Makes a font without drawing its glyphs, apart from the space; the shared source draws the
// others when they are asked for.
TDotFont TDotFont::readOutline(const QFont& font)
{
    const QFont prepared = Prepared(font);
    const QRawFont raw = QRawFont::fromFont(prepared);
    if (!raw.isValid())
        throw EDotFontError(0, "Qt has no usable font for '" + font.family().toStdString() + "'");
    const LineMetrics metrics = MetricsOf(raw);
    if (metrics.Ascent < 0 || metrics.Height < 1 || metrics.Height > DotFontLimits::MaxExtent)
        throw EDotFontError(0, "the font's line at " + std::to_string(prepared.pixelSize())
                                   + " pixels would be " + std::to_string(metrics.Height) + " dots high; at most 255");
    const auto source = std::make_shared<OutlineSource>(raw, metrics.Ascent, metrics.Height);
    const Glyph* space = source->Find(U' ');
    // The space's advance gives the font's width, or half the pixel size when there is no space.
    // It is at least 1, even for a space that advances by 0.
    const int blank = std::clamp(space ? space->Advance : prepared.pixelSize() / 2, 1, DotFontLimits::MaxExtent);
    const bool fixed = QFontInfo(prepared).fixedPitch();
    TDotFont dotFont(metrics.Height, blank, 0, fixed ? Pitch::Fixed : Pitch::Proportional);
    dotFont.FAscent = metrics.Ascent;
    dotFont.FOutline = source;
    return dotFont;
}

// The largest pixel size, within the range tried, whose line fits in `rows`, or 0 when none does.
// It counts down, so the first fit is the answer: for 7 rows it starts at 16.
int TDotFont::pixelSizeForRows(const QFont& font, int rows)
{
    if (rows < 1)
        return 0;
    // A line is seldom lower than the pixel size; starting well above it
    // finds the fonts whose lines are.
    for (int size = std::min(2 * rows + 2, 4 * DotFontLimits::MaxExtent); size >= 1; --size) {
        const QRawFont raw = QRawFont::fromFont(Prepared(font, size));
        if (raw.isValid() && MetricsOf(raw).Height <= rows)
            return size;
    }
    return 0;
}
