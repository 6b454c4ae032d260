// bare-window: the least a Qt Widgets program with a window does, at the
// demo window's client size. The yardstick for the demo's start-up time
// and memory. With --label the window also shows one line of text, which
// makes Qt load its fonts, as every window with text must.

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(313, 137);
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0)
        (new QLabel(QStringLiteral("Speed"), &window))->move(8, 8);
    window.show();
    return application.exec();
}
