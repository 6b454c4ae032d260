/*
 * Runs a sign of one or more zones on a matrix board, each zone with a TSignPlayer that plays its
 * own messages. The players draw into one shared matrix, FFrame, which is bound to the board while
 * the sign holds it. The timer and step() both go through advance, which moves the zones on,
 * presents the frame if it changed, and then emits the signals gathered on the way. Pictures are
 * laid over areas of the frame, and a zone that one of them touches is held until it is released.
 * The frame has to exist before the zones are placed, as its size is the default zone.
 */
#include <panneau/sign.h>

#include "bytematrix_p.h"

#include <panneau/dispatch.h>

#include "signplayer_p.h"

#include <algorithm>
#include <string>

#include <QStringList>

using namespace Panneau;

namespace {

// A frame late by more than this many frames is dropped rather than made
// up for, so that a stalled program does not race through its messages.
constexpr qint64 MostFramesAtOnce = 4;

std::string Describe(int index, const QRect& zone)
{
    return "zone " + std::to_string(index) + " (" + std::to_string(zone.x()) + "," + std::to_string(zone.y()) + " "
        + std::to_string(zone.width()) + "x" + std::to_string(zone.height()) + ")";
}

}

TSign::TSign(std::unique_ptr<TMatrixBoard> board, QObject* parent)
    : TBoardDriver(std::move(board), "TSign: a marquee or another sign was started on the board; the sign stops", parent)
{
    target().onResized([this] { targetResized(); });
    makeFrame();
    placeZones();
}

TSign::~TSign()
{
    // Runs before the members are destroyed, so FFrame still exists while the board is being given
    // up.
    releaseBoard();
}

void TSign::showOnBoard()
{
    // The board gets a pointer into FFrame, so whatever replaces FFrame has to bind the new
    // matrix, as makeFrame does.
    target().bindMatrix(FFrame.data(), FFrame.width(), FFrame.height());
    target().showText(shownText());
}

QString TSign::shownText() const
{
    QStringList parts;
    for (int zone = 0; zone < zoneCount(); ++zone) {
        const QString text = currentText(zone);
        if (!text.isEmpty())
            parts << text;
    }
    // Zones without text leave no gap: "A", "" and "B" give "A  B".
    return parts.join(QStringLiteral("  "));
}

TSignPlayer* TSign::findPlayer(int zone) const
{
    return zone >= 0 && zone < zoneCount() ? FPlayers[std::size_t(zone)].get() : nullptr;
}

bool TSign::refuse(const char* call, const QString& why)
{
    qWarning("TSign::%s refused: %s", call, qUtf8Printable(why));
    report(why);
    return false;
}

// Unlike findPlayer, this reports a bad zone number, so callers only have to return false when
// they get null.
TSignPlayer* TSign::zonePlayer(const char* call, int zone)
{
    TSignPlayer* const player = findPlayer(zone);
    if (!player)
        refuse(call, QStringLiteral("there is no zone %1; the sign has %2").arg(zone).arg(zoneCount()));
    return player;
}

void TSign::makeFrame()
{
    const int cols = std::max(target().visibleCols(), 0);
    const int rows = std::max(target().visibleRows(), 0);
    // The new matrix is bound before the old one goes.
    TByteMatrix frame = AllocatedMatrix(cols, rows);
    if (holdsBoard())
        target().bindMatrix(frame.data(), frame.width(), frame.height());
    FFrame = std::move(frame);
    // The pictures were drawn into the old matrix and have to be drawn again into the new one.
    drawPictures();
}

void TSign::placeZones()
{
    // With no zones set, one zone covers the whole frame. It is not stored in FZones, so it is
    // worked out afresh and follows the board when that is resized.
    const QList<QRect> zones = FZones.isEmpty() ? QList<QRect> { QRect(0, 0, FFrame.width(), FFrame.height()) } : FZones;
    while (FPlayers.size() < std::size_t(zones.size()))
        FPlayers.push_back(std::make_unique<TSignPlayer>());
    // Players are kept by position: zones that move keep their messages, added zones start with
    // new players, and when there are fewer zones the last players go, messages included.
    FPlayers.resize(std::size_t(zones.size()));
    for (int i = 0; i < zones.size(); ++i)
        FPlayers[std::size_t(i)]->SetZone(zones[i]);
    updateHeld();
}

// Checks every zone, and each pair of them once, before anything is changed, so a refused call
// leaves the old zones in place. An empty list is allowed and brings back the single zone over the
// whole board.
bool TSign::setZones(const QList<QRect>& zones)
{
    if (zones == FZones)
        return true;
    for (int i = 0; i < zones.size(); ++i) {
        const QRect& zone = zones[i];
        if (zone.isEmpty())
            return refuse("setZones", QString::fromStdString(Describe(i, zone) + " is empty"));
        for (int j = 0; j < i; ++j) {
            if (zones[j].intersects(zone))
                return refuse("setZones", QString::fromStdString(Describe(j, zones[j]) + " and " + Describe(i, zone) + " overlap"));
        }
    }
    FZones = zones;
    // The spots that no zone covers any more are left blank.
    if (!FFrame.isEmpty())
        std::fill(FFrame.data(), FFrame.data() + std::size_t(FFrame.width()) * std::size_t(FFrame.height()), std::uint8_t(0));
    // The wipe took the pictures with it.
    drawPictures();
    placeZones();
    updateTimer();
    return true;
}

void TSign::checkZonesFit()
{
    const QSize size(FFrame.width(), FFrame.height());
    // advance calls this every time, so a given pair of zones and board size is checked once and
    // its warning is not repeated on each frame.
    if (FZones == FCheckedZones && size == FCheckedBoard)
        return;
    FCheckedZones = FZones;
    FCheckedBoard = size;
    const QRect board(QPoint(0, 0), size);
    std::string outside;
    int count = 0;
    for (int i = 0; i < FZones.size(); ++i) {
        // Zones that reach outside are reported but still played. On a board of 64x16, a zone at
        // 40,0 of 32x16 ends at column 71, past the last column 63, and is listed as "zone 1 (40,0
        // 32x16)" if its index is 1.
        if (!board.contains(FZones[i])) {
            outside += (count++ == 0 ? "" : ", ") + Describe(i, FZones[i]);
        }
    }
    if (count == 0)
        return;
    const QString message = QString::fromStdString(outside + (count == 1 ? " leaves" : " leave") + " the board of "
        + std::to_string(size.width()) + "x" + std::to_string(size.height()) + " spots and "
        + (count == 1 ? "is" : "are") + " cut where " + (count == 1 ? "it ends" : "they end"));
    qWarning("TSign: %s", qUtf8Printable(message));
    report(message);
}

// Draws the pictures in list order, so a later one covers an earlier one where they overlap. Spots
// of an area that its picture does not reach are set to 0.
void TSign::drawPictures()
{
    const QRect board(0, 0, FFrame.width(), FFrame.height());
    for (const Picture& picture : std::as_const(FPictures)) {
        const QRect area = picture.Area & board;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                // Counted from the area's own corner and not from the cut one: for an area that
                // starts at x = -2, board column 0 shows picture column 2.
                const int px = x - picture.Area.left(), py = y - picture.Area.top();
                const bool inside = px < picture.Spots.width() && py < picture.Spots.height();
                FFrame.set(x, y, inside ? picture.Spots.at(px, py) : std::uint8_t(0));
            }
        }
    }
}

// Brings each player's hold in line with the pictures; it must run after any change to FPictures
// or to the zones. HeldSince is negative while a zone is free. A zone under two pictures stays
// held, from the first moment on, until both are gone. On release, Resume gets the length of the
// hold, and Owed is cleared so that no frames are made up for.
void TSign::updateHeld()
{
    const qint64 moment = now();
    for (auto& player : FPlayers) {
        const bool held = std::any_of(FPictures.begin(), FPictures.end(),
                                      [&](const Picture& picture) { return picture.Area.intersects(player->Zone()); });
        if (held && player->HeldSince < 0) {
            player->HeldSince = moment;
        } else if (!held && player->HeldSince >= 0) {
            player->Resume(moment - player->HeldSince);
            player->HeldSince = -1;
            player->Owed = 0;
        }
    }
}

bool TSign::showPicture(const QRect& area, const TByteMatrix& picture)
{
    if (area.isEmpty())
        return refuse("showPicture", QStringLiteral("the area is empty"));
    const auto same = std::find_if(FPictures.begin(), FPictures.end(), [&](const Picture& p) { return p.Area == area; });
    // An area is a picture's identity: showing another one on exactly the same area replaces the
    // spots and keeps its place in the drawing order.
    if (same != FPictures.end())
        same->Spots = picture;
    else
        FPictures.append({ area, picture });
    drawPictures();
    updateHeld();
    if (holdsBoard())
        target().present();
    return true;
}

bool TSign::releasePicture(const QRect& area)
{
    const auto same = std::find_if(FPictures.begin(), FPictures.end(), [&](const Picture& p) { return p.Area == area; });
    if (same == FPictures.end())
        return false;
    FPictures.erase(same);
    // The spots go blank; the zones under them draw theirs again.
    const QRect cut = area & QRect(0, 0, FFrame.width(), FFrame.height());
    for (int y = cut.top(); y <= cut.bottom(); ++y) {
        for (int x = cut.left(); x <= cut.right(); ++x)
            FFrame.set(x, y, 0);
    }
    // Other pictures may overlap the area just blanked, so they are drawn again.
    drawPictures();
    updateHeld();
    if (holdsBoard())
        target().present();
    return true;
}

bool TSign::isHeld(int zone) const
{
    const TSignPlayer* const player = findPlayer(zone);
    return player && player->HeldSince >= 0;
}

QList<TSignMessage> TSign::messages(int zone) const
{
    const TSignPlayer* const player = findPlayer(zone);
    return player ? player->Messages() : QList<TSignMessage>();
}

bool TSign::looping(int zone) const
{
    const TSignPlayer* const player = findPlayer(zone);
    return player && player->Looping();
}

bool TSign::queue(int zone, const TSignMessage& message)
{
    TSignPlayer* const player = zonePlayer("queue", zone);
    if (!player)
        return false;
    player->Queue(message);
    updateTimer();
    return true;
}

bool TSign::insert(int zone, int index, const TSignMessage& message)
{
    TSignPlayer* const player = zonePlayer("insert", zone);
    if (!player)
        return false;
    // An index equal to the number of messages is allowed and adds at the end: with 3 messages, 0
    // to 3 are accepted.
    if (index < 0 || index > player->Messages().size())
        return refuse("insert", QStringLiteral("index %1 is not within the zone's %2 messages").arg(index).arg(player->Messages().size()));
    player->Insert(index, message);
    updateTimer();
    return true;
}

bool TSign::remove(int zone, int index)
{
    TSignPlayer* const player = zonePlayer("remove", zone);
    if (!player)
        return false;
    if (!player->Remove(index))
        return refuse("remove", QStringLiteral("zone %1 has no message %2").arg(zone).arg(index));
    return true;
}

bool TSign::replace(int zone, int index, const TSignMessage& message)
{
    TSignPlayer* const player = zonePlayer("replace", zone);
    if (!player)
        return false;
    if (!player->Replace(index, message))
        return refuse("replace", QStringLiteral("zone %1 has no message %2").arg(zone).arg(index));
    updateTimer();
    return true;
}

bool TSign::clear(int zone)
{
    TSignPlayer* const player = zonePlayer("clear", zone);
    if (!player)
        return false;
    player->Clear();
    return true;
}

bool TSign::setLooping(int zone, bool value)
{
    TSignPlayer* const player = zonePlayer("setLooping", zone);
    if (!player)
        return false;
    player->SetLooping(value);
    return true;
}

void TSign::restart()
{
    for (auto& player : FPlayers) {
        player->Restart();
        player->Owed = 0;
    }
}

void TSign::setReduceMotion(bool value)
{
    if (FSettings.ReduceMotion == value)
        return;
    FSettings.ReduceMotion = value;
    emit reduceMotionChanged(value);
}

QString TSign::currentText(int zone) const
{
    return zone >= 0 && zone < zoneCount() ? FPlayers[std::size_t(zone)]->CurrentText() : QString();
}

void TSign::targetResized()
{
    // advance calls this before each step, so the common case of an unchanged size has to end
    // here, without a new matrix.
    if (target().visibleCols() == FFrame.width() && target().visibleRows() == FFrame.height())
        return;
    try {
        makeFrame();
        placeZones();
    } catch (const std::exception& error) {
        fail(QString::fromUtf8(error.what()));
    }
}

// Moves every zone that is not held by as many frames as steps(player) returns, which may be 0.
// Events are gathered with their zone number first and emitted only after the frame is presented,
// so a handler that changes zones or messages does not disturb the loop over the players.
template <class Steps>
void TSign::advance(Steps steps)
{
    // A handler that steps the sign again from one of its signals would
    // meet a frame half made; it gets nothing instead.
    if (FAdvancing)
        return;
    FAdvancing = true;
    std::vector<std::pair<int, TSignPlayer::Event>> events;
    try {
        targetResized();
        checkZonesFit();
        const TSignPlayer::Settings settings { FSettings.ReduceMotion, FSettings.Seed, now(), &target() };
        bool changed = false;
        std::vector<TSignPlayer::Event> zoneEvents;
        for (int zone = 0; zone < zoneCount(); ++zone) {
            TSignPlayer& player = *FPlayers[std::size_t(zone)];
            if (player.HeldSince >= 0)
                continue;
            for (qint64 n = steps(player); n > 0; --n)
                changed |= player.Advance(FFrame, settings, zoneEvents);
            for (TSignPlayer::Event& event : zoneEvents)
                events.emplace_back(zone, std::move(event));
            zoneEvents.clear();
        }
        if (changed && holdsBoard())
            target().present();
    } catch (const std::exception& error) {
        // Lowered on every way out; left standing, it would make all later calls return at once.
        FAdvancing = false;
        fail(QString::fromUtf8(error.what()));
        return;
    } catch (...) {
        FAdvancing = false;
        fail(QStringLiteral("unknown error"));
        return;
    }
    FAdvancing = false;
    // The board's text goes to assistive technology when a zone's message
    // changes, never on a frame that only moves it.
    const bool textChanged = std::any_of(events.begin(), events.end(),
                                         [](const auto& item) { return item.second.What == TSignPlayer::Event::TextShown; });
    if (textChanged && holdsBoard())
        target().showText(shownText());
    // The handlers are the caller's code: what they throw goes to the
    // application's error handler, not into the event loop.
    for (const auto& item : events) {
        const int zone = item.first;
        const TSignPlayer::Event& event = item.second;
        SafeDispatch([&] {
            switch (event.What) {
            case TSignPlayer::Event::MessageStarted: emit messageStarted(zone, event.Index, event.Text); break;
            case TSignPlayer::Event::MessageDone: emit messageDone(zone, event.Index); break;
            case TSignPlayer::Event::PlaylistEnded: emit playlistEnded(zone); break;
            case TSignPlayer::Event::TextShown: emit textShown(zone, event.Text); break;
            case TSignPlayer::Event::Error: emit errorOccurred(event.Text); break;
            }
        });
    }
}

// Moves each free zone by exactly one frame, whatever its interval and however much time has
// passed.
void TSign::step()
{
    takeBoard();
    advance([](TSignPlayer&) { return qint64(1); });
}

// Turns the time since the last tick into frames for each zone. The remainder stays in Owed, so
// zones of different speeds can share one timer: with an interval of 40 ms, a tick after 100 ms
// gives 2 frames and leaves 20 ms. After a stall of 1000 ms, Owed is cut to 160 ms, which gives 4
// frames.
void TSign::timerFired()
{
    const qint64 now = steadyNow();
    const qint64 elapsed = now - FLastTick;
    FLastTick = now;
    advance([elapsed](TSignPlayer& player) {
        const qint64 interval = player.Interval();
        if (player.HeldSince >= 0)
            return qint64(0);
        player.Owed = std::min(player.Owed + elapsed, interval * MostFramesAtOnce);
        const qint64 frames = player.Owed / interval;
        player.Owed -= frames * interval;
        return frames;
    });
    updateTimer();
}

void TSign::runStarted()
{
    FLastTick = steadyNow();
    // Owing one whole interval makes the timerFired call below find a frame due, though almost no
    // time has passed since FLastTick.
    for (auto& player : FPlayers)
        player->Owed = player->Interval();
    updateTimer();
    // The first frame shows at once, not an interval later.
    timerFired();
}

// Runs the timer at the shortest interval of all zones; slower ones wait in timerFired until they
// are owed a frame. With 30 and 50 ms it ticks every 30 ms, and the slower zone first moves on the
// second tick, at 60 ms, with 10 ms left over.
void TSign::updateTimer()
{
    if (!isRunning())
        return;
    int interval = 0;
    for (const auto& player : FPlayers)
        interval = interval == 0 ? player->Interval() : std::min(interval, player->Interval());
    if (interval <= 0)
        interval = TSignMessage().interval();
    // Starting a running timer begins its wait anew, so it is left alone when nothing changed;
    // otherwise frequent calls to queue could keep putting off the next frame.
    if (timer().interval() != interval || !timer().isActive())
        timer().start(interval);
}
