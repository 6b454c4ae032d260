/*
 * Shows a plain host window and reads back what was drawn in it, so that tests can compare real
 * pixels. The constructor returns once the window has been given time to paint. After changing a
 * control, a test calls Settle before Screen, or the picture may still show the old state;
 * PixelMap turns such a picture into letters.
 */
#include "window_fixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace Panneau;

HostWindow::HostWindow(QSize size)
    : FWidget(std::make_unique<QWidget>())
{
    FWidget->resize(size);
    FWidget->setAutoFillBackground(true);
    QPalette palette = FWidget->palette();
    palette.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
    FWidget->setPalette(palette);
    FWidget->show();
    (void)QTest::qWaitForWindowExposed(FWidget.get());
    Settle();
}

HostWindow::~HostWindow() = default;

void HostWindow::Settle() const
{
    // Window updates arrive through the platform's update timer (a few
    // milliseconds), so wait a little beyond it.
    QTest::qWait(30);
}

QImage HostWindow::Screen() const
{
    QScreen* screen = FWidget->windowHandle()->screen();
    return screen->grabWindow(FWidget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

std::vector<std::string> PixelMap(const QImage& screen, const QRect& area, const TPanneau& panel)
{
    const QRgb grid = ColorToRgb(panel.GridColor()) & 0xFFFFFF;
    const QRgb spot = ColorToRgb(panel.SpotColor()) & 0xFFFFFF;
    const QRgb back = ColorToRgb(panel.BackGroundColor()) & 0xFFFFFF;
    std::vector<std::string> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::string row;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y) & 0xFFFFFF;
            // The order decides between equal colours: if grid and spot are both black, a black
            // pixel reads as 'G'.
            row += pixel == grid ? 'G' : pixel == spot ? 'S' : pixel == back ? 'B' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}
