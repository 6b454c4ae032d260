// bare-window: the least a Qt Widgets program with a window does, at the
// demo window's client size. The yardstick for the demo's start-up time
// and memory.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(313, 137);
    window.show();
    return application.exec();
}
