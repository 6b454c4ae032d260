#include <panneau/dotmatrixitem.h>

#include <QGuiApplication>
#include <QQuickView>
#include <QTimer>

#include <cstdint>
#include <vector>

// A board of 20 x 7 spots made in C++, with a diagonal that runs to the
// left, shown in a Qt Quick window: Qt Gui and Qt Quick only.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);

    std::vector<std::uint8_t> dots(20 * 7, 0);
    for (int row = 0; row < 7; ++row)
        dots[std::size_t(row) * 20 + std::size_t(row)] = 1;

    QQuickView view;
    auto* panel = new TDotMatrixItem(view.contentItem());
    panel->setColCount(20);
    panel->setRowCount(7);
    panel->setColWidth(4);
    panel->setRowHeight(4);
    panel->setData(dots.data(), 20, 7);
    view.resize(int(panel->width()), int(panel->height()));
    view.show();

    int steps = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, panel, [panel, &steps] {
        panel->step(TDotMatrixItem::ScrollLeft);
        ++steps;
    });
    timer.start(40);

    // --quit-after <ms>: end by itself, for checks that start the program.
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--quit-after"));
    if (at >= 0 && at + 1 < args.size())
        QTimer::singleShot(args.at(at + 1).toInt(), &app, &QGuiApplication::quit);
    const int status = app.exec();
    // Each step rotated the bound bytes in place: the lit spot of row 0 has
    // moved `steps` places to the left.
    const int expected = ((0 - steps) % 20 + 20) % 20;
    return status != 0 ? status : steps > 0 && dots[std::size_t(expected)] == 1 ? 0 : 1;
}
