// Draws docs/leds.md's picture: how the strands of three setups run
// through their boards, each strand a line through its spots' centres from
// a green first LED to a red last one, taken from strandSpots itself.
//
//   panneau-strands output.png

#include <panneau/strandlayout.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace Panneau::Leds;

namespace {

// One board of the picture; the strands' rectangles are in spots of the whole board, not in
// pixels.
struct Setup
{
    const char* title;
    QSize board;
    // Side of a square spot in pixels.
    int spot;
    QList<StrandLayout> strands;
};

constexpr int Margin = 8;
constexpr int TitleHeight = 18;

// Pixels a setup takes up, title strip included. Draw and the layout in main both use it, so they
// stay in step.
QSize SizeOf(const Setup& s)
{
    return { s.board.width() * s.spot, s.board.height() * s.spot + TitleHeight };
}

void Draw(QPainter& painter, const Setup& setup, QPoint at)
{
    painter.setPen(Qt::black);
    painter.drawText(QRect(at, QSize(SizeOf(setup).width(), TitleHeight)), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf8(setup.title));
    const QPoint origin = at + QPoint(0, TitleHeight);
    const int s = setup.spot;
    painter.setPen(QColor(215, 215, 215));
    // A one-pixel outline around a side of s - 1 covers s pixels, so neighbouring cells meet
    // without overlapping.
    for (int y = 0; y < setup.board.height(); ++y)
        for (int x = 0; x < setup.board.width(); ++x)
            painter.drawRect(QRect(origin + QPoint(x * s, y * s), QSize(s - 1, s - 1)));
    const QColor lines[] = { QColor(30, 90, 200), QColor(200, 110, 20) };
    for (int k = 0; k < setup.strands.size(); ++k) {
        // The order of this list is the order of the LEDs, so its first and last entries are the
        // strand's ends. An empty list has neither and is skipped.
        const QList<QPoint> spots = strandSpots(setup.strands[k]);
        if (spots.isEmpty())
            continue;
        // The half moves from a spot's corner to its middle: with s = 12, spot (3, 2) lies at (42,
        // 30) from the origin.
        const auto centre = [&](const QPoint& p) { return QPointF(origin) + QPointF((p.x() + 0.5) * s, (p.y() + 0.5) * s); };
        QPolygonF path;
        for (const QPoint& p : spots)
            path << centre(p);
        painter.setPen(QPen(lines[k % 2], s >= 10 ? 2 : 1));
        painter.drawPolyline(path);
        painter.setPen(Qt::NoPen);
        // A third of a spot, but at least 2 pixels: 4 for spots of 12, 2 for spots of 6.
        const qreal r = qMax(2.0, s / 3.0);
        painter.setBrush(QColor(20, 170, 60));
        painter.drawEllipse(path.first(), r, r);
        painter.setBrush(QColor(210, 30, 30));
        painter.drawEllipse(path.last(), r, r);
        // The painter is shared between boards; a brush left red would fill the next board's
        // cells.
        painter.setBrush(Qt::NoBrush);
    }
}

}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: panneau-strands output.png\n");
        return 2;
    }
    // The third board shows two strands: the second starts at column 32, and its line takes the
    // other colour.
    const QList<Setup> setups {
        { "32 x 8 WS2812 behind WLED: serpentine from the bottom left", QSize(32, 8), 12,
          { { QRect(0, 0, 32, 8), StartCorner::BottomLeft, StrandDirection::Rows, true } } },
        { "64 x 32 HUB75 behind Falcon Player: rows from the top left", QSize(64, 32), 6,
          { { QRect(0, 0, 64, 32), StartCorner::TopLeft, StrandDirection::Rows, false } } },
        { "Two 32 x 16 panels, a controller each: columns, serpentine", QSize(64, 16), 6,
          { { QRect(0, 0, 32, 16), StartCorner::TopLeft, StrandDirection::Columns, true },
            { QRect(32, 0, 32, 16), StartCorner::TopLeft, StrandDirection::Columns, true } } },
    };
    // Boards are stacked with a margin above the first and below each: heights of 114, 210 and 114
    // give 8 + 122 + 218 + 122 = 470 pixels.
    int width = 0, height = Margin;
    for (const Setup& s : setups) {
        width = qMax(width, SizeOf(s).width());
        height += SizeOf(s).height() + Margin;
    }
    QImage image(width + 2 * Margin, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    // A size in pixels keeps the titles within their 18-pixel strip whatever the screen's
    // resolution.
    font.setPixelSize(12);
    painter.setFont(font);
    int y = Margin;
    for (const Setup& s : setups) {
        Draw(painter, s, QPoint(Margin, y));
        y += SizeOf(s).height() + Margin;
    }
    // Painting has to end before the image is saved.
    painter.end();
    // The file name's suffix selects the image format, so an unknown suffix ends here too.
    if (!image.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "panneau-strands: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
