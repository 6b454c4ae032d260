/*
 * Shows the clock window and runs the event loop until the window closes or the optional
 * --quit-after time passes.
 */
#include "clockwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("panneau-embed");

    QCommandLineParser parser;
    parser.setApplicationDescription("A clock on a dot-matrix panel, embedded in a Qt window.");
    parser.addHelpOption();
    const QCommandLineOption quitAfter("quit-after", "Quit by itself after <ms> milliseconds.", "ms");
    parser.addOption(quitAfter);
    parser.process(app);

    ClockWindow window;
    window.show();

    if (parser.isSet(quitAfter)) {
        bool ok = false;
        const int ms = parser.value(quitAfter).toInt(&ok);
        // showHelp() exits with status 2, so neither "abc" (ok is false) nor "-5" reaches the
        // timer.
        if (!ok || ms < 0)
            parser.showHelp(2);
        // With 0 the quit still waits for exec() to deliver it.
        QTimer::singleShot(ms, &app, &QApplication::quit);
    }
    return app.exec();
}
