#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QTimer>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName("panneau-qml");

    QCommandLineParser parser;
    parser.setApplicationDescription("A running line and a clock on dot-matrix panels, in Qt Quick.");
    parser.addHelpOption();
    const QCommandLineOption quitAfter("quit-after", "Quit by itself after <ms> milliseconds.", "ms");
    parser.addOption(quitAfter);
    parser.process(app);

    // A warning from the engine (a missing module, a wrong property) fails
    // the run, so that a check that starts the program sees it.
    int warnings = 0;
    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) { warnings += int(list.size()); });
    engine.load(QUrl(QStringLiteral("qrc:/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;

    if (parser.isSet(quitAfter)) {
        bool ok = false;
        const int ms = parser.value(quitAfter).toInt(&ok);
        if (!ok || ms < 0)
            parser.showHelp(2);
        QTimer::singleShot(ms, &app, &QGuiApplication::quit);
    }
    const int status = app.exec();
    return status != 0 ? status : warnings != 0 ? 1 : 0;
}
