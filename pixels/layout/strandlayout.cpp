#include <panneau/strandlayout.h>

namespace Panneau {
namespace Leds {

QList<QPoint> strandSpots(const StrandLayout& layout)
{
    const QRect& r = layout.region;
    if (r.isEmpty())
        return {};
    const bool fromRight = layout.start == StartCorner::TopRight || layout.start == StartCorner::BottomRight;
    const bool fromBottom = layout.start == StartCorner::BottomLeft || layout.start == StartCorner::BottomRight;
    const bool rows = layout.direction == StrandDirection::Rows;
    // Lines are rows or columns; a line's steps go across it.
    const int lines = rows ? r.height() : r.width();
    const int steps = rows ? r.width() : r.height();
    const bool linesBackward = rows ? fromBottom : fromRight;
    const bool stepsBackward = rows ? fromRight : fromBottom;

    QList<QPoint> spots;
    spots.reserve(qsizetype(lines) * steps);
    for (int line = 0; line < lines; ++line) {
        const int l = linesBackward ? lines - 1 - line : line;
        const bool back = stepsBackward != (layout.serpentine && line % 2 == 1);
        for (int step = 0; step < steps; ++step) {
            const int s = back ? steps - 1 - step : step;
            spots.append(rows ? QPoint(r.left() + s, r.top() + l) : QPoint(r.left() + l, r.top() + s));
        }
    }
    return spots;
}

}
}
