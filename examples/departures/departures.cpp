/*
 * Lays out the board, divides it into three zones and fills their playlists; starting or stepping
 * the sign is left to the caller. The zones come before the messages because Queue names a zone by
 * its place in the SetZones list. The value given to a message picks its colour from those set on
 * the panel.
 */
#include "departures.h"

void SetUpDepartures(TPanneau& panel, TSign& sign, std::function<QTime()> now)
{
    // Across, 68 + 2 dark + 30 columns; down, two lines of 8 rows.
    panel.setColCount(100);
    panel.setRowCount(16);
    panel.setColWidth(3);
    panel.setRowHeight(3);
    panel.setBackGroundColor(QColor(24, 16, 8));
    panel.setGridColor(Qt::black);
    panel.setValueColor(1, QColor(255, 176, 0));      // amber
    panel.setValueColor(2, QColor(120, 220, 255));    // the clock
    panel.setValueColor(3, QColor(140, 255, 120));    // the news

    // Destination, clock, news: zones of spots that never overlap.
    sign.SetZones({ QRect(0, 0, 68, 8), QRect(70, 0, 30, 8), QRect(0, 8, 100, 8) });

    TSignMessage destination;
    destination.SetText("PARIS 14:05");
    destination.SetEntry(TSignEffect::Opening);
    destination.SetPause(2500);
    destination.SetExit(TSignEffect::Dissolve);
    sign.Queue(0, destination);
    destination.SetText("LYON 14:20");
    // The pause of 2500 set for the first destination still holds, as the same object is queued
    // again.
    destination.SetEntry(TSignEffect::ScrollDown);
    destination.SetExit(TSignEffect::WipeLeft);
    sign.Queue(0, destination);

    TSignMessage clock;
    // The source keeps its own copy of `now`, but whatever `now` refers to must live as long as
    // the source is used.
    clock.SetTextSource([now] { return now().toString("hh:mm"); });
    clock.SetValue(2);
    clock.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    clock.SetEntry(TSignEffect::Print);
    clock.SetPause(60000);
    clock.SetExit(TSignEffect::Print);
    sign.Queue(1, clock);

    TSignMessage news;
    news.SetText("PLATFORM 2: THE 14:05 TO PARIS CALLS AT DIJON ONLY");
    news.SetValue(3);
    news.SetEntry(TSignEffect::ScrollLeft);
    news.SetInterval(40);
    news.SetPause(500);
    news.SetExit(TSignEffect::ScrollUp);
    sign.Queue(2, news);
}
