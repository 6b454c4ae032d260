#include "departures.h"

#include <cstdio>

void SetUpDepartures(TPanneau& panel, TSign& sign, std::function<QTime()> now)
{
    panel.setColCount(100);
    panel.setRowCount(16);
    panel.setColWidth(3);
    panel.setRowHeight(3);
    panel.setBackGroundColor(QColor(24, 16, 8));
    panel.setGridColor(Qt::black);
    panel.setValueColor(1, QColor(255, 176, 0));      // amber
    panel.setValueColor(2, QColor(120, 220, 255));    // the clock
    panel.setValueColor(3, QColor(140, 255, 120));    // the news
    panel.setValueColor(4, QColor(255, 255, 255));    // a platform's number

    // X11's 5 x 8 bitmap font (Debian: xfonts-base), as high as a zone;
    // the standard sign font where it is missing.
    QString error;
    TDotFont font = TDotFont::load("/usr/share/fonts/X11/misc/5x8.pcf.gz", &error);
    if (!font.isValid()) {
        std::fprintf(stderr, "departures: %s; the standard font instead\n", qPrintable(error));
        font = TDotFont::standard();
    }

    // Destination, clock, news: zones of spots that never overlap. Qt's
    // spelling never throws: a refusal is a warning and errorOccurred().
    sign.setZones({ QRect(0, 0, 68, 8), QRect(70, 0, 30, 8), QRect(0, 8, 100, 8) });

    TSignMessage destination;
    destination.setFont(font);
    destination.setText("PARIS 14:05");
    destination.setEntry(TSignEffect::Opening);
    destination.setPause(2500);
    destination.setExit(TSignEffect::Dissolve);
    sign.queue(0, destination);
    destination.setText("LYON 14:20");
    destination.setEntry(TSignEffect::ScrollDown);
    destination.setExit(TSignEffect::WipeLeft);
    sign.queue(0, destination);

    TSignMessage clock;
    clock.setFont(font);
    clock.setTextSource([now] { return now().toString("hh:mm"); });
    clock.setValue(2);
    clock.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    clock.setEntry(TSignEffect::Print);
    clock.setPause(60000);
    clock.setExit(TSignEffect::Print);
    sign.queue(1, clock);

    // One line in two colours: the platform's number stands out.
    TSignMessage news;
    news.setFont(font);
    news.setValue(3);
    news.setSpans({ { "PLATFORM ", 3 }, { "2", 4 }, { ": THE 14:05 TO PARIS CALLS AT DIJON ONLY", 3 } });
    news.setEntry(TSignEffect::ScrollLeft);
    news.setSpeed(25);                                // spots per second, whatever the frame rate
    news.setPause(500);
    news.setExit(TSignEffect::ScrollUp);
    sign.queue(2, news);
}
