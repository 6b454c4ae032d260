#include <panneau/panneau.h>

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdint>
#include <vector>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);

    // The picture: 60 x 7 bytes, row by row; 0 is an unlit spot. The panel
    // borrows it, so it must outlive the panel's use of it.
    std::vector<std::uint8_t> dots(60 * 7, 0);
    for (int col = 0; col < 60; col += 6)
        dots[3 * 60 + col] = 1;                       // every sixth spot of row 3

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new TPanneau;                       // 5 x 5 spots of 2 x 2 pixels
    panel->setColWidth(4);                            // spot size in pixels
    panel->setRowHeight(4);
    panel->setColCount(60);                           // the panel sizes itself to its grid
    panel->setRowCount(7);
    panel->setSpotColor(Qt::red);
    panel->setBackGroundColor(QColor(64, 0, 0));
    panel->SetData(dots.data(), 60, 7);
    layout->addWidget(panel);

    // step() reports a failed step through errorOccurred and never throws
    // into Qt's event loop.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, panel, [panel] { panel->step(TPanneau::ScrollLeft); });
    timer.start(50);                                  // one spot to the left every 50 ms

    window.show();
    return app.exec();
}
