// Draws the README's picture of the two looks: the same line of text on
// the plain board (square spots, unlit spots the background) and in the
// LED look (round spots, unlit spots of their own dark colour, a glow),
// straight through the panel's renderer into one image.
//
//   panneau-looks output.png [scale]

#include <panneau/dotfont.h>
#include <panneau/panelgeometry.h>
#include <panneau/panelrenderer.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace Panneau;

namespace {

QImage Board(const TByteMatrix& text, qreal scale, bool led)
{
    TPanelView view;
    view.ColCount = text.width();
    view.RowCount = text.height();
    view.ColWidth = 4;
    view.RowHeight = 4;
    view.Data = text.data();
    view.DataWidth = text.width();
    view.DataHeight = text.height();
    view.LastVisibleCol = text.width() - 1;
    view.LastVisibleRow = text.height() - 1;
    if (led) {
        view.BackGroundColor = RGBToColor(16, 12, 8);
        view.GridColor = RGBToColor(8, 6, 4);
        view.SpotColor = RGBToColor(255, 170, 20);
        view.Shape = Panneau::Round;
        view.UnlitColor = RGBToColor(60, 40, 14);
        view.Glow = true;
    }
    const QRect logical(0, 0, int(PanelGeometry::extent(view.ColCount, view.ColWidth)), int(PanelGeometry::extent(view.RowCount, view.RowHeight)));
    QImage image(DeviceRect(logical, scale).size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    TCanvas canvas;
    canvas.Bind(&image, QRegion(logical));
    PanelRenderer::PaintPanel(canvas, view);
    canvas.Unbind();
    // Device pixels from here on, placed as they are.
    image.setDevicePixelRatio(1);
    return image;
}

}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: panneau-looks output.png [scale]\n");
        return 2;
    }
    const qreal scale = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 2.0;
    if (!(scale > 0)) {
        std::fprintf(stderr, "panneau-looks: the scale must be above 0\n");
        return 2;
    }
    // A blank row above and below, as a board shows a line of text.
    const TByteMatrix glyphs = TDotFont::standard().render(QStringLiteral(" 10:15 LYON "));
    TByteMatrix text(glyphs.width(), glyphs.height() + 2);
    text.paste(glyphs, 0, 1);

    const QImage plain = Board(text, scale, false);
    const QImage led = Board(text, scale, true);
    const int gap = int(8 * scale);
    QImage both(plain.width() + gap + led.width(), qMax(plain.height(), led.height()), QImage::Format_RGB32);
    both.fill(Qt::white);
    {
        QPainter painter(&both);
        painter.drawImage(QPoint(0, 0), plain);
        painter.drawImage(QPoint(plain.width() + gap, 0), led);
    }
    if (!both.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "panneau-looks: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
