/*
 * Packs a panel view into one binary message: header, colour table, then a value for each spot.
 * The values are gathered first, because the largest one sets the length of the table and so of
 * the buffer that the header and colours are written into.
 */
#include "liveframe.h"

#include <panneau/panelrenderer.h>

#include <QtEndian>

#include <algorithm>
#include <array>

using namespace Panneau;

namespace {

void putRgb(char* at, QRgb pixel)
{
    at[0] = char(qRed(pixel));
    at[1] = char(qGreen(pixel));
    at[2] = char(qBlue(pixel));
}

QRgb dimmed(TColor color, int brightness)
{
    const QRgb pixel = ColorToRgb(color);
    return brightness == 100 ? pixel : PanelRenderer::Dimmed(pixel, brightness);
}

}

QByteArray LiveFrame::encode(const TPanelView& view)
{
    // Negative counts become 0. An empty board still gives a frame of 24 bytes: the header and two
    // colours.
    const int cols = std::max(view.ColCount, 0);
    const int rows = std::max(view.RowCount, 0);
    // The values first, as the renderer takes them: a spot whose byte
    // lies outside the matrix shows the background, as value 0 does.
    QByteArray values(qsizetype(cols) * rows, '\0');
    // Starts at 1 so that a blank board still sends both an unlit and a lit colour.
    int largest = 1;
    if (view.Data) {
        // Spots past the last visible column or row keep value 0. At -1 the loops don't run.
        const int lastCol = std::min<int>(cols - 1, view.LastVisibleCol);
        const int lastRow = std::min<int>(rows - 1, view.LastVisibleRow);
        for (int r = 0; r <= lastRow; ++r) {
            // In 64 bits, so that a large offset can't overflow. An OffsetY of -2 leaves the top
            // two rows at 0.
            const qint64 dataRow = qint64(view.OffsetY) + r;
            if (dataRow < 0 || dataRow >= view.DataHeight)
                continue;
            for (int c = 0; c <= lastCol; ++c) {
                const qint64 dataCol = qint64(view.OffsetX) + c;
                if (dataCol < 0 || dataCol >= view.DataWidth)
                    continue;
                const std::uint8_t value = view.Data[dataRow * view.DataWidth + dataCol];
                values[qsizetype(r) * cols + c] = char(value);
                largest = std::max<int>(largest, value);
            }
        }
    }
    // Up to 256, which wouldn't fit in one byte.
    const int colours = largest + 1;

    QByteArray frame(HeaderSize + 3 * colours, '\0');
    char* const out = frame.data();
    out[0] = 'P';
    out[1] = Version;
    qToLittleEndian<quint16>(quint16(cols), out + 2);
    qToLittleEndian<quint16>(quint16(rows), out + 4);
    // One byte each, so larger sizes are sent as 255.
    out[6] = char(std::clamp(view.ColWidth, 0, 255));
    out[7] = char(std::clamp(view.RowHeight, 0, 255));
    out[8] = char(view.Shape);
    out[9] = char(view.Glow ? 1 : 0);
    qToLittleEndian<quint16>(quint16(colours), out + 10);
    putRgb(out + 12, ColorToRgb(view.BackGroundColor));
    putRgb(out + 15, ColorToRgb(view.GridColor));
    // Unlit spots without a colour of their own show the background, which
    // is the housing and keeps its colour; lit ones and the unlit colour
    // take the brightness.
    const QRgb unlit = view.UnlitColor == clNone ? ColorToRgb(view.BackGroundColor) : dimmed(view.UnlitColor, view.Brightness);
    putRgb(out + HeaderSize, unlit);
    // Without value colours, each lit value takes the spot colour. `Pixels` is given the
    // brightness, so its entries aren't dimmed again here.
    const TValueColors* const own = view.ValueColors && !view.ValueColors->IsEmpty() ? view.ValueColors : nullptr;
    const QRgb* const table = own ? own->Pixels(view.BackGroundColor, view.SpotColor, view.Brightness) : nullptr;
    const QRgb lit = dimmed(view.SpotColor, view.Brightness);
    for (int value = 1; value < colours; ++value)
        putRgb(out + HeaderSize + 3 * value, table ? table[value] : lit);
    frame.append(values);
    return frame;
}
