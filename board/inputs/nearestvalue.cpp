/*
 * Maps pixel colours to palette indexes by smallest squared distance, remembering answers that
 * hold for the current palette alone.
 */
#include "nearestvalue.h"

#include <limits>

void TNearestValue::setPalette(const QList<QColor>& palette)
{
    // Entry 0 stays black whatever palette[0] holds, and values past 255 are dropped because an
    // answer must fit a quint8.
    QList<QRgb> colours { qRgb(0, 0, 0) };
    for (qsizetype value = 1; value < qMin<qsizetype>(palette.size(), 256); ++value)
        colours.append(palette[value].rgb() | 0xFF000000u);
    if (colours == FPalette)
        return;
    FPalette = colours;
    // The kept answers are indexes into the old palette.
    FKept.clear();
}

quint8 TNearestValue::valueOf(QRgb pixel)
{
    pixel |= 0xFF000000u;
    const auto kept = FKept.constFind(pixel);
    if (kept != FKept.constEnd())
        return *kept;
    int nearest = 0;
    int best = std::numeric_limits<int>::max();
    for (int i = 0; i < FPalette.size(); ++i) {
        const int dr = qRed(pixel) - qRed(FPalette[i]);
        const int dg = qGreen(pixel) - qGreen(FPalette[i]);
        const int db = qBlue(pixel) - qBlue(FPalette[i]);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    // Emptied before the insert, so the table stays within MaxKept.
    if (FKept.size() >= MaxKept)
        FKept.clear();
    FKept.insert(pixel, quint8(nearest));
    return quint8(nearest);
}
