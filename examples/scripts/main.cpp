// A line in three scripts on a dot-matrix panel: Latin, Cyrillic and
// Hebrew, from the misc-fixed 6x13 font that X11 ships as a PCF file
// (Debian: xfonts-base). The Hebrew word reads right to left within the
// line, as the bidirectional algorithm places it.

#include <panneau/dotfont.h>
#include <panneau/marquee.h>
#include <panneau/panneau.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("panneau-scripts");

    QCommandLineParser parser;
    parser.setApplicationDescription("A line in three scripts from a standard bitmap font.");
    parser.addHelpOption();
    const QCommandLineOption fontFile("font", "The bitmap font (BDF or PCF) to show the line in.", "file",
                                      "/usr/share/fonts/X11/misc/6x13.pcf.gz");
    const QCommandLineOption quitAfter("quit-after", "Quit by itself after <ms> milliseconds.", "ms");
    parser.addOption(fontFile);
    parser.addOption(quitAfter);
    parser.process(app);

    QString error;
    TDotFont font = TDotFont::load(parser.value(fontFile), &error);
    if (!font.isValid()) {
        std::fprintf(stderr, "panneau-scripts: %s\n", qPrintable(error));
        return 1;
    }
    font.setSpacing(1);

    QWidget window;
    window.setWindowTitle("Open, in three scripts");
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new TPanneau;
    panel->setColWidth(3);
    panel->setRowHeight(3);
    panel->setColCount(96);
    panel->setRowCount(font.height());
    panel->setSpotColor(QColor(255, 176, 0));
    panel->setBackGroundColor(QColor(40, 24, 0));
    layout->addWidget(panel);

    // "Open" in English, Russian and Hebrew.
    auto* marquee = new TMarquee(panel);
    marquee->setFont(font);
    marquee->setText(QString::fromUtf8("OPEN \u00B7 \u041E\u0422\u041A\u0420\u042B\u0422\u041E \u00B7 \u05E4\u05EA\u05D5\u05D7"));
    marquee->setGap(24);
    marquee->setInterval(40);
    marquee->start();
    window.show();

    if (parser.isSet(quitAfter)) {
        bool ok = false;
        const int ms = parser.value(quitAfter).toInt(&ok);
        if (!ok || ms < 0)
            parser.showHelp(2);
        QTimer::singleShot(ms, &app, &QApplication::quit);
    }
    return app.exec();
}
