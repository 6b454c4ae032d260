// A departure board on a sign, shown in a window; with --record it steps
// the sign itself and writes its frames to an animated GIF instead.
#include "departures.h"

#include <panneau/gifwriter.h>
#include <panneau/panelimage.h>

#include <QApplication>
#include <QCheckBox>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <exception>

namespace {

// The sign's frames for `frames` steps of `stepMs`, each as long as a step.
int Record(TPanneau& panel, TSign& sign, QTime& clock, const QString& path, int frames, int stepMs)
{
    // Motion at a speed follows the sign's clock: here the recording's.
    qint64 elapsed = 0;
    sign.setClock([&elapsed] { return elapsed; });
    TGifWriter gif(path);
    for (int frame = 0; frame < frames && gif.isOpen(); ++frame) {
        sign.step();
        if (!gif.addFrame(PanelImage::of(panel), stepMs))
            break;
        clock = clock.addMSecs(stepMs);
        elapsed += stepMs;
    }
    if (!gif.close() || !gif.errorString().isEmpty()) {
        std::fprintf(stderr, "recording failed: %s\n", qPrintable(gif.errorString()));
        return 1;
    }
    std::printf("%s: %d frames\n", qPrintable(path), gif.frameCount());
    return 0;
}

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const char* name) {
        const int at = int(args.indexOf(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };

    QWidget window;
    window.setWindowTitle("Departures");
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new TPanneau;
    layout->addWidget(panel);

    const QString record = option("--record");
    QTime recorded(14, 2);
    TSign sign(panel);
    SetUpDepartures(*panel, sign, [&] { return record.isEmpty() ? QTime::currentTime() : recorded; });
    // Every frame's picture goes to the window only once it is shown; a
    // recording reads the board's picture without one.
    if (!record.isEmpty()) {
        const QString frames = option("--frames");
        return Record(*panel, sign, recorded, record, frames.isEmpty() ? 300 : frames.toInt(), 40);
    }

    // For those whom moving text troubles: the board then stands, a long
    // line pages through, and messages come and go without effects.
    auto* reduceMotion = new QCheckBox("Reduce motion");
    layout->addWidget(reduceMotion);
    QObject::connect(reduceMotion, &QCheckBox::toggled, &sign, &TSign::setReduceMotion);

    QObject::connect(&sign, &TSign::errorOccurred, [](const QString& message) {
        std::fprintf(stderr, "sign: %s\n", qPrintable(message));
    });
    window.show();
    sign.start();
    if (const QString quit = option("--quit-after"); !quit.isEmpty())
        QTimer::singleShot(quit.toInt(), &app, &QApplication::quit);
    return app.exec();
}
