/*
 * Plays the board's playlists on the sign and turns what the sign reports into events for clients.
 * FPlays mirrors, zone by zone, what was queued in the sign; the sign's message indexes are looked
 * up there, so the two must change together. Changes on the board swap messages in place or load
 * the zone again from the message it shows. An interruption takes over one zone or the whole
 * board, and until it ends the zones it covers are not loaded from the board; FResumeIds holds
 * where they go on.
 */
#include "boardview.h"

#include "sources/sources.h"

#include <panneau/color.h>
#include <panneau/dotmatrixitem.h>
#include <panneau/panelimage.h>
#include <panneau/sign.h>

#include <QDateTime>

#include <algorithm>

using namespace Panneau;

TBoardView::TBoardView(TBoard& board, TDotMatrixItem& item, QObject* parent)
    : QObject(parent)
    , FBoard(board)
    , FItem(item)
    , FAssets(board.file().assets)
{
    const TBoardFile& file = board.file();
    FItem.setColWidth(file.spotWidth);
    FItem.setRowHeight(file.spotHeight);
    FItem.setColCount(file.cols);
    FItem.setRowCount(file.rows);
    // Read before the look changes them, so that applyLook() can give back the item's own colours
    // where the look names none.
    FOwnColors = { FItem.backGroundColor(), FItem.gridColor(), FItem.unlitColor() };
    FSign = std::make_unique<TSign>(&FItem);
    QList<QRect> zones;
    for (const TBoardZone& zone : file.zones)
        zones.append(zone.rect);
    FSign->setZones(zones);
    FPlays.resize(zones.size());
    // The look first: animations take the value colours it sets.
    applyLook();
    for (int zone = 0; zone < zones.size(); ++zone)
        loadZone(zone);

    connect(&board, &TBoard::playlistChanged, this, [this](int zone) {
        if (FInterrupted && (FInterruptZone < 0 || FInterruptZone == zone))
            return; // the zone takes its new playlist when the interruption ends
        // Where just the contents changed, the messages are swapped in place; otherwise the zone
        // is loaded again from the message it shows, or from the first if that one is gone.
        if (!updateZone(zone))
            loadZone(zone, currentId(zone));
    });
    connect(&board, &TBoard::lookChanged, this, &TBoardView::applyLook);
    connect(&board, &TBoard::notifyRequested, this, &TBoardView::interrupt);
    connect(&board, &TBoard::notifyCleared, this, &TBoardView::clearInterruptions);
    // The one showing counts too: two waiting behind it make 3. The function captures this view,
    // so the destructor takes it back.
    board.setNotifyWaiting([this] { return int(FWaiting.size()) + (FInterrupted ? 1 : 0); });
    connect(&board, &TBoard::dismissRequested, this, [this] {
        if (FInterrupted)
            endInterruption();
    });
    connect(&board, &TBoard::nextRequested, this, [this] {
        if (FInterrupted)
            return;
        // A zone with a single message is left alone. With three messages and the last showing, (2
        // + 1) % 3 leads back to the first.
        for (int zone = 0; zone < FPlays.size(); ++zone) {
            const ZonePlay& play = FPlays[zone];
            if (play.ids.size() > 1)
                loadZone(zone, play.ids.value((play.current + 1) % int(play.ids.size())));
        }
    });
    if (TSources* sources = board.sources())
        connect(sources, &TSources::staleChanged, this, &TBoardView::reloadSource);
    connect(FSign.get(), &TSign::messageDone, this, &TBoardView::onMessageDone);
    connect(FSign.get(), &TSign::playlistEnded, this, &TBoardView::onPlaylistEnded);
    connect(FSign.get(), &TSign::textShown, this, &TBoardView::onTextShown);
    connect(FSign.get(), &TSign::messageStarted, this, &TBoardView::onMessageStarted);
    // Brightness follows the schedule, and lifetimes end, within a second.
    connect(&FClockTimer, &QTimer::timeout, this, [this] {
        FBoard.expire();
        FItem.setBrightness(FBoard.brightness(QDateTime::currentDateTime()));
    });
    FClockTimer.start(1000);
}

// The board must outlive the view, and must not keep a function that captures it.
TBoardView::~TBoardView()
{
    FBoard.setNotifyWaiting(nullptr);
}

void TBoardView::start()
{
    FSign->start();
}

QImage TBoardView::screen(PanelImage::Look look) const
{
    return PanelImage::of(FItem, look);
}

const TPanelState& TBoardView::state() const
{
    return static_cast<const TPanelState&>(FItem);
}

QString TBoardView::showing(int zone) const
{
    return FSign->currentText(zone);
}

QString TBoardView::zoneName(int zone) const
{
    return FBoard.file().zones.value(zone).name;
}

// Empty for a zone without messages and for one showing an interruption; loadZone() takes that as
// a start from the first message.
QString TBoardView::currentId(int zone) const
{
    const ZonePlay& play = FPlays[zone];
    return play.ids.value(play.current);
}

// Plays the zone's playlist turned so that `from` comes first: A B C D from C becomes C D A B. An
// id that is not found leaves the order as it is. The ids, the messages and the sign's queue are
// filled side by side, so that one index fits all three.
void TBoardView::loadZone(int zone, const QString& from)
{
    QList<TStoredMessage> playlist = FBoard.playlist(zone);
    const auto start = std::find_if(playlist.begin(), playlist.end(),
                                    [&](const TStoredMessage& s) { return s.message.id == from; });
    if (start != playlist.end())
        std::rotate(playlist.begin(), start, playlist.end());
    ZonePlay& play = FPlays[zone];
    play = ZonePlay();
    FSign->clear(zone);
    FSign->setLooping(zone, true);
    for (const TStoredMessage& stored : playlist) {
        play.ids.append(stored.message.id);
        play.messages.append(stored.message);
        FSign->queue(zone, signMessage(stored.message));
    }
}

// Swaps changed messages in place when the playlist has the same ids in the same circular order as
// the sign. On false nothing has been touched, and the caller must load the zone.
bool TBoardView::updateZone(int zone)
{
    ZonePlay& play = FPlays[zone];
    const QList<TStoredMessage> playlist = FBoard.playlist(zone);
    const qsizetype count = playlist.size();
    if (count == 0 || count != play.ids.size())
        return false;
    // The sign plays the playlist turned to start where it was loaded.
    const auto first = std::find_if(playlist.begin(), playlist.end(),
                                    [&](const TStoredMessage& s) { return s.message.id == play.ids.front(); });
    if (first == playlist.end())
        return false;
    // With the playlist A B C loaded from B, ids is B C A and turn is 1, so k = 2 compares with
    // playlist[(2 + 1) % 3], which is A.
    const qsizetype turn = first - playlist.begin();
    for (qsizetype k = 0; k < count; ++k) {
        if (playlist[(k + turn) % count].message.id != play.ids[k])
            return false;
    }
    for (qsizetype k = 0; k < count; ++k) {
        const TBoardMessage& message = playlist[(k + turn) % count].message;
        if (message == play.messages[k])
            continue;
        play.messages[k] = message;
        FSign->replace(zone, int(k), signMessage(message));
        // Its new text is told as shown.
        if (k == play.current)
            play.told = false;
    }
    return true;
}

TSignMessage TBoardView::signMessage(const TBoardMessage& message)
{
    QStringList errors;
    TSignMessage sign = SignConvert::toSignMessage(message, FAssets, FPalette, &errors);
    for (const QString& error : errors)
        qWarning("panneau-board: %s; the message shows without it", qPrintable(error));
    if (TSources* sources = FBoard.sources(); sources && !message.source.isEmpty()) {
        // The sign reads the source's latest text at each showing and each
        // second while the message stands; a stale value in a value of
        // its own comes with the zone taken again (staleChanged).
        sign.setText(sources->text(message.source));
        // The sign may keep this function longer than the sources live; the QPointer then turns
        // null and the text comes out empty.
        sign.setTextSource([sources = QPointer<TSources>(sources), name = message.source] {
            return sources ? sources->text(name) : QString();
        });
        if (const int value = sources->shownValue(message.source); value > 0)
            sign.setValue(value);
    }
    return sign;
}

void TBoardView::applyLook()
{
    const TBoardLook look = FBoard.look();
    if (look.spot)
        FItem.setSpotColor(Panneau::ColorToQColor(QColorToColor(*look.spot)));
    // Off, the brightness darkens the spots, and the colours that it
    // leaves alone (the background that unlit spots show, the grid) go
    // dark too; on, they are the look's or the item's own again.
    const auto shown = [this](const std::optional<QColor>& color, const QColor& own) {
        if (!FBoard.isOn())
            return QColor(Qt::black);
        return color ? Panneau::ColorToQColor(QColorToColor(*color)) : own;
    };
    FItem.setBackGroundColor(shown(look.background, FOwnColors[0]));
    FItem.setGridColor(shown(look.grid, FOwnColors[1]));
    FItem.setUnlitColor(shown(look.unlit, FOwnColors[2]));
    if (look.glow)
        FItem.setGlow(*look.glow);
    if (look.shape)
        FItem.setSpotShape(*look.shape);
    // The look's single colours go in after the palette's, so they win where both name the same
    // value.
    QMap<int, QColor> values = BoardLook::paletteColors(look.palette.value_or(QString()));
    values.insert(look.values);
    // A palette named, or named away, leaves no colour of the one before.
    if (look.palette)
        FItem.clearValueColors();
    for (auto it = values.begin(); it != values.end(); ++it)
        FItem.setValueColor(it.key(), Panneau::ColorToQColor(QColorToColor(it.value())));
    FItem.setBrightness(FBoard.brightness(QDateTime::currentDateTime()));
    // signMessage() converts with this palette. While it stays the same, no zone is loaded again
    // here, so a new spot colour does not restart an animation.
    const QList<QColor> palette = FItem.valuePalette();
    if (palette == FPalette)
        return;
    const bool first = FPalette.isEmpty();
    FPalette = palette;
    if (first)
        return;
    // Animations were matched against the colours before: their zones
    // take their playlists again, from the message they show. A zone
    // under an interruption takes its playlist when it ends.
    for (int zone = 0; zone < FPlays.size(); ++zone) {
        if (FInterrupted && (FInterruptZone < 0 || FInterruptZone == zone))
            continue;
        const QList<TStoredMessage> playlist = FBoard.playlist(zone);
        if (std::any_of(playlist.begin(), playlist.end(), [](const TStoredMessage& s) { return !s.message.animation.isEmpty(); }))
            loadZone(zone, currentId(zone));
    }
}

// One interruption shows at a time; the others wait in order of arrival. A negative zone means the
// whole board.
void TBoardView::interrupt(int zone, const TBoardMessage& message)
{
    FWaiting.append({ zone, message });
    if (!FInterrupted)
        startNextInterruption();
}

void TBoardView::startNextInterruption()
{
    const Interruption next = FWaiting.takeFirst();
    FInterrupted = true;
    FInterruptZone = next.zone;
    // The ids are taken before the zones are merged below, as FPlays keeps just zone 0 after that.
    FResumeIds.clear();
    for (int zone = 0; zone < FPlays.size(); ++zone)
        FResumeIds.append(currentId(zone));
    int shownIn = next.zone;
    // On a board of two zones with next.zone = -1, the sign gets one zone over all columns and
    // rows, FPlays shrinks to 1 and the message plays in zone 0.
    if (next.zone < 0 && FSign->zoneCount() > 1) {
        // Over the whole board: one zone for the time of the message.
        FSign->setZones({ QRect(0, 0, FBoard.file().cols, FBoard.file().rows) });
        FPlays.resize(1);
    }
    if (shownIn < 0)
        shownIn = 0;
    ZonePlay& play = FPlays[shownIn];
    play = ZonePlay();
    // The empty id marks the zone as playing an interruption; onMessageDone() and tellShown() go
    // by it.
    play.ids = { QString() };
    FSign->clear(shownIn);
    // Without looping the sign reports the end of the list, and onPlaylistEnded() ends the
    // interruption on it.
    FSign->setLooping(shownIn, false);
    FSign->queue(shownIn, signMessage(next.message));
    emit eventOccurred({ { QStringLiteral("event"), QStringLiteral("notify") },
                 { QStringLiteral("zone"), next.zone < 0 ? QJsonValue() : QJsonValue(zoneName(next.zone)) },
                 { QStringLiteral("text"), next.message.text() } });
}

void TBoardView::endInterruption()
{
    FInterrupted = false;
    const int zones = int(FBoard.file().zones.size());
    if (FInterruptZone < 0 && FSign->zoneCount() != zones) {
        QList<QRect> rects;
        for (const TBoardZone& zone : FBoard.file().zones)
            rects.append(zone.rect);
        FSign->setZones(rects);
        FPlays.resize(zones);
    }
    // The zones that were covered take the playlist as it is now, with any change held back
    // meanwhile, from the message they showed before.
    for (int zone = 0; zone < zones; ++zone) {
        if (FInterruptZone < 0 || FInterruptZone == zone)
            loadZone(zone, FResumeIds.value(zone));
    }
    // This comes last, since startNextInterruption() notes the current ids for the return, and
    // these are right once the zones are loaded again.
    if (!FWaiting.isEmpty())
        startNextInterruption();
}

void TBoardView::clearInterruptions()
{
    // Emptied first, or endInterruption() would start the next one in line.
    FWaiting.clear();
    if (FInterrupted)
        endInterruption();
}

void TBoardView::onMessageDone(int zone, int index)
{
    // A whole-board interruption leaves one entry in FPlays, so a higher zone number has nothing
    // to look up.
    if (zone >= FPlays.size())
        return;
    ZonePlay& play = FPlays[zone];
    const QString id = play.ids.value(index);
    if (!id.isEmpty()) {
        emit eventOccurred({ { QStringLiteral("event"), QStringLiteral("done") },
                     { QStringLiteral("zone"), zoneName(zone) },
                     { QStringLiteral("id"), id } });
    } else if (FInterrupted && zone == (FInterruptZone < 0 ? 0 : FInterruptZone)) {
        // Each showing of a repeated interruption ends here: a client
        // counts them by these, the text staying the same between them.
        emit eventOccurred({ { QStringLiteral("event"), QStringLiteral("done") },
                     { QStringLiteral("zone"), FInterruptZone < 0 ? QJsonValue() : QJsonValue(zoneName(zone)) },
                     { QStringLiteral("notify"), true } });
    }
    // Moves on before the next message has started, so a reload in between goes on from that one.
    // With three messages, index 2 gives 0.
    play.current = play.ids.isEmpty() ? 0 : (index + 1) % int(play.ids.size());
}

void TBoardView::onMessageStarted(int zone, int index, const QString& text)
{
    if (zone >= FPlays.size())
        return;
    ZonePlay& play = FPlays[zone];
    play.current = index;
    tellShown(zone, text);
}

void TBoardView::onPlaylistEnded(int zone)
{
    const int shownIn = FInterruptZone < 0 ? 0 : FInterruptZone;
    if (FInterrupted && zone == shownIn)
        endInterruption();
}

// A text that changes while its message shows is told only when the
// message was replaced: a clock's minutes are not showings.
void TBoardView::onTextShown(int zone, const QString& text)
{
    if (zone >= FPlays.size() || text.isEmpty() || FPlays[zone].told)
        return;
    tellShown(zone, text);
}

void TBoardView::tellShown(int zone, const QString& text)
{
    FPlays[zone].told = true;
    const QString id = currentId(zone);
    QJsonObject event { { QStringLiteral("event"), QStringLiteral("shown") },
                        { QStringLiteral("zone"), zoneName(zone) },
                        { QStringLiteral("text"), text } };
    if (!id.isEmpty()) {
        event.insert(QStringLiteral("id"), id);
    } else if (FInterrupted) {
        // The message that interrupts, in the frame that first shows it.
        event.insert(QStringLiteral("notify"), true);
        // zoneName(0) would name the first zone; null stands for the whole board, as in the notify
        // event.
        if (FInterruptZone < 0)
            event.insert(QStringLiteral("zone"), QJsonValue());
    } else {
        return;
    }
    emit eventOccurred(event);
}

void TBoardView::reloadSource(const QString& name)
{
    // A stale text comes through the text source alone.
    const TSourceConfig* config = FBoard.sources() ? FBoard.sources()->config(name) : nullptr;
    // Without a stale value just the text changes, which the sign fetches itself. With one, the
    // value is set in signMessage(), so the messages must be built again.
    if (!config || config->staleValue == 0)
        return;
    for (int zone = 0; zone < FPlays.size(); ++zone) {
        if (FInterrupted && (FInterruptZone < 0 || FInterruptZone == zone))
            continue;
        const QList<TStoredMessage> playlist = FBoard.playlist(zone);
        if (std::any_of(playlist.begin(), playlist.end(), [&](const TStoredMessage& s) { return s.message.source == name; }))
            loadZone(zone, currentId(zone));
    }
}
