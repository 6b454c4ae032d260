/*
 * Polls the board's state on a timer and sends its encoded picture to the sink. Each tick copies
 * the state into a view, encodes it, and compares the bytes and the count of asks with those last
 * sent; if both match, nothing goes out.
 */
#include "framefeed.h"

#include "liveframe.h"

#include <panneau/panelrenderer.h>
#include <panneau/panelstate.h>

using namespace Panneau;

TFrameFeed::TFrameFeed(const TPanelState& state, TSink sink, QObject* parent)
    : QObject(parent)
    , FState(state)
    , FSink(std::move(sink))
{
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(1000 / FramesPerSecond);
    connect(&FTimer, &QTimer::timeout, this, &TFrameFeed::tick);
    FTimer.start();
}

void TFrameFeed::tick()
{
    if (FSink.clients() <= 0) {
        // Forgetting the last frame means the next client gets one even if the board hasn't
        // changed meanwhile.
        FLast.clear();
        return;
    }
    // Read once, before encoding, so that the count compared is the count stored.
    const quint64 asks = FSink.asks();
    TPanelView view;
    view.ColCount = FState.ColCount();
    view.RowCount = FState.RowCount();
    view.ColWidth = FState.ColWidth();
    view.RowHeight = FState.RowHeight();
    view.OffsetX = FState.OffsetX();
    view.OffsetY = FState.OffsetY();
    view.Data = FState.Data();
    view.DataWidth = FState.DataWidth();
    view.DataHeight = FState.DataHeight();
    view.LastVisibleCol = FState.LastVisibleCol();
    view.LastVisibleRow = FState.LastVisibleRow();
    view.BackGroundColor = FState.BackGroundColor();
    view.GridColor = FState.GridColor();
    view.SpotColor = FState.SpotColor();
    // FColors outlives the tick, so a colour the state has dropped must be cleared. Value 0 is
    // skipped: the unlit colour covers it.
    for (int value = 1; value < 256; ++value) {
        if (FState.hasValueColor(value))
            FColors.Set(value, QColorToColor(FState.valueColor(value)));
        else
            FColors.Clear(value);
    }
    view.ValueColors = &FColors;
    view.Shape = FState.spotShape();
    const QColor unlit = FState.unlitColor();
    view.UnlitColor = unlit.isValid() ? QColorToColor(unlit) : clNone;
    view.Glow = FState.glow();
    view.Brightness = FState.brightness();
    const QByteArray frame = LiveFrame::encode(view);
    if (frame == FLast && asks == FAsks)
        return;
    FAsks = asks;
    FLast = frame;
    FSink.send(frame);
}
