#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QRgb>

// The board value whose colour is nearest a pixel's (by distance in RGB,
// the lower value on a tie), as ImageToMatrix picks them, with the answers
// kept so that a stream's frames, which repeat their colours, cost a look
// up a pixel. Value 0 is a dark LED, whatever colour the board gives it.
class TNearestValue
{
public:
    // Colours kept before the memory starts again.
    static constexpr int MaxKept = 1 << 16;

    // The board's value colours, value 0 first (1 to 256 of them).
    void setPalette(const QList<QColor>& palette);
    const QList<QRgb>& palette() const { return FPalette; }
    quint8 valueOf(QRgb pixel);

private:
    QList<QRgb> FPalette { qRgb(0, 0, 0) };
    QHash<QRgb, quint8> FKept;
};
