/*
 * Keeps the playlists and the look of a sign board and lets a change count only once it is on
 * disk. FState is the state last loaded or written, which the getters and the JSON read; FNext is
 * the same state plus the changes accepted since. A mutator checks its input against FNext, edits
 * FNext and hands a TChange to take(), and writeNext() writes FNext whenever the writer is idle.
 * When the write ends, written() either moves FState forward, emits the signals and answers, or
 * throws FNext back to FState and refuses. Notifications skip this path, as they are never stored.
 */
#include "board.h"

#include "sources/sources.h"

#include <QJsonArray>

using namespace Panneau;

// FState and FNext stay at their defaults until load() fills them. It overwrites both, so it
// belongs before the first change.
TBoard::TBoard(TBoardFile file, TStateStore store, QObject* parent)
    : QObject(parent)
    , FFile(std::move(file))
    , FWriter(std::move(store))
{
}

// Returns the reports for the user: the store's own, if it has one, and one for each zone whose
// messages are kept without a zone to show them. It starts no write through FWriter, so ids and
// expiry times given here reach the disk with the next change.
QStringList TBoard::load()
{
    QString report;
    FState = FWriter.store().load(FFile.assets, &report, &FBrokenStateCopy);
    QStringList reports;
    if (!report.isEmpty())
        reports.append(report);
    // A zone that the board file no longer has keeps its playlist in the
    // state, unseen, until a zone of that name is back: what the board
    // accepted is not let go because a file was edited.
    for (auto it = FState.playlists.cbegin(); it != FState.playlists.cend(); ++it) {
        // An empty leftover playlist has nothing to lose and is passed over in silence.
        if (zoneNamed(it.key()) < 0 && !it.value().isEmpty()) {
            reports.append(QStringLiteral("%1: zone \"%2\" is not in the board file; its %3 messages are kept until it is again")
                               .arg(FWriter.store().path(), it.key())
                               .arg(it.value().size()));
        }
    }
    // Zones the state has not seen yet start with the file's playlists.
    for (const TBoardZone& zone : FFile.zones) {
        // The test is for the entry, not for messages in it: a playlist that was cleared stays
        // empty after a restart instead of filling up from the file again.
        if (FState.playlists.contains(zone.name))
            continue;
        QList<TStoredMessage>& list = FState.playlists[zone.name];
        const qint64 now = FClock().toMSecsSinceEpoch();
        for (TBoardMessage message : FFile.playlists.value(zone.name)) {
            // The counter is part of the state, so numbering goes on across restarts: with nextId
            // at 7 two unnamed messages become m7 and m8, and 9 is stored.
            if (message.id.isEmpty())
                message.id = QStringLiteral("m%1").arg(FState.nextId++);
            // The file gives a lifetime in milliseconds, the state a moment: a lifetime of 5000
            // expires 5 seconds after this load, and 0 stays 0, which expire() takes as no expiry.
            list.append({ message, message.lifetime > 0 ? now + message.lifetime : 0 });
        }
    }
    // Both copies must start equal, or the first write would drop what was just loaded.
    FNext = FState;
    return reports;
}

// The exact, case-sensitive name only; -1 if there is none. load() and orphans() use this rather
// than zoneIndex(), so that a stored playlist named "0" does not pass for the first zone.
int TBoard::zoneNamed(const QString& zone) const
{
    for (int i = 0; i < FFile.zones.size(); ++i) {
        if (FFile.zones[i].name == zone)
            return i;
    }
    return -1;
}

QMap<QString, QStringList> TBoard::orphans() const
{
    QMap<QString, QStringList> orphans;
    for (auto it = FState.playlists.cbegin(); it != FState.playlists.cend(); ++it) {
        if (zoneNamed(it.key()) >= 0)
            continue;
        // The entry is made by the first id appended, so a leftover zone without messages does not
        // appear in the result.
        for (const TStoredMessage& stored : it.value())
            orphans[it.key()].append(stored.message.id);
    }
    return orphans;
}

int TBoard::zoneIndex(const QString& zone) const
{
    // Names come first: a zone named "1" is found by its name even if it stands at another index.
    if (const int named = zoneNamed(zone); named >= 0)
        return named;
    bool number = false;
    const int index = zone.toInt(&number);
    // Comparing with the number printed back lets only the plain spelling through: "1" is index 1,
    // while "01" and "+1" also parse to 1 but are refused.
    return number && zone == QString::number(index) && index >= 0 && index < FFile.zones.size() ? index : -1;
}

QList<TStoredMessage> TBoard::playlist(int zone) const
{
    return zone >= 0 && zone < FFile.zones.size() ? FState.playlists.value(zoneName(zone)) : QList<TStoredMessage>();
}

TBoardLook TBoard::lookOf(const TBoardState& state) const
{
    // A copy, so that merging the state's look leaves the file's look as it was loaded.
    TBoardLook look = FFile.look;
    look.merge(state.look);
    return look;
}

TBoardLook TBoard::look() const
{
    return lookOf(FState);
}

int TBoard::brightness(const QDateTime& now) const
{
    // Switched off wins over the schedule and the look. Otherwise the look's brightness, or 100 if
    // it sets none, is what the schedule works from.
    if (!FState.on)
        return 0;
    return Schedule::brightnessAt(FFile.schedule, FFile.location, look().brightness.value_or(100), now);
}

QString TBoard::newId()
{
    // Counts in FNext, so ids given while a write is running do not repeat. A failed write sets
    // the counter back together with the changes that used it.
    return QStringLiteral("m%1").arg(FNext.nextId++);
}

namespace {

void tell(const TBoardDone& done, const TBoardReply& reply)
{
    // An empty callback is allowed: expire() has nobody to answer.
    if (done)
        done(reply);
}

TBoardReply unknownZone(const QString& zone)
{
    return TBoardReply::fail(404, QStringLiteral("zone"), QStringLiteral("no zone is named \"%1\" or has that index").arg(zone));
}

}

// Queues a playlist change. The caller must have edited FNext already, because take() may start
// the write of FNext at once.
void TBoard::changed(int zone, TBoardReply reply, TBoardDone done)
{
    // The playlist as this change left it, even when later changes go
    // into the same write.
    QJsonArray ids;
    for (const TStoredMessage& stored : FNext.playlists.value(zoneName(zone)))
        ids.append(stored.message.id);
    take({ zone,
           { { QStringLiteral("event"), QStringLiteral("playlist") }, { QStringLiteral("zone"), zoneName(zone) }, { QStringLiteral("ids"), ids } },
           std::move(reply),
           std::move(done) });
}

void TBoard::take(TChange change)
{
    FWaiting.append(std::move(change));
    writeNext();
}

void TBoard::writeNext()
{
    // One write at a time. written() calls this again, so changes that arrive during a write are
    // not left waiting.
    if (FWriter.busy() || FWaiting.isEmpty())
        return;
    // Everything waiting goes into one write. If A arrives while the writer is idle and B and C
    // while A is being written, the second write holds B and C together.
    FInWrite = std::exchange(FWaiting, {});
    const TBoardState next = FNext;
    // The callback carries its own copy: FNext may have moved on by the time the write ends, and
    // FState may only become what was really written.
    FWriter.write(BoardState::write(next), [this, next](bool ok, const TSaveFailure& failure) { written(next, ok, failure); });
}

void TBoard::written(const TBoardState& written, bool ok, const TSaveFailure& failure)
{
    // Emptied before any signal or answer goes out, since a receiver may make a change and so
    // start a write that fills FInWrite anew.
    const QList<TChange> changes = std::exchange(FInWrite, {});
    if (!ok) {
        // The changes taken since were checked against these (an id
        // given, a message to remove): they go too.
        const QList<TChange> undone = changes + std::exchange(FWaiting, {});
        // Set back before the refusals go out, so that a callback that tries again builds on the
        // restored state.
        FNext = FState;
        // 507: the disk is full, which the client may wait out; 500: the
        // file cannot be made at all.
        const TBoardReply refusal =
            failure.kind == TSaveFailure::NoRoom
                ? TBoardReply::fail(507, QString(), QStringLiteral("the state file cannot be written whole, so nothing was changed: %1").arg(failure.reason))
                : TBoardReply::fail(500, QString(), QStringLiteral("the state file cannot be written: %1").arg(failure.reason));
        for (const TChange& change : undone)
            tell(change.done, refusal);
        return;
    }
    // Ahead of the signals, so that a slot calling playlist() or look() reads the new state.
    FState = written;
    QList<int> zones;
    bool look = false;
    for (const TChange& change : changes) {
        if (change.zone == LookChange)
            look = true;
        else if (change.zone >= 0 && !zones.contains(change.zone))
            zones.append(change.zone);
    }
    // Each zone takes its new playlist once, however many changes the
    // write held; each change is told and answered.
    for (int zone : std::as_const(zones))
        emit playlistChanged(zone);
    if (look)
        emit lookChanged();
    // Events go out one per change, in the order taken, and the answers come last: when a client
    // hears of success, the signals for it have been emitted.
    for (const TChange& change : changes) {
        if (!change.event.isEmpty())
            emit eventOccurred(change.event);
    }
    for (const TChange& change : changes)
        tell(change.done, change.reply);
    writeNext();
}

void TBoard::add(const QString& zone, TBoardMessage message, TBoardDone done)
{
    const int index = zoneIndex(zone);
    if (index < 0)
        return tell(done, unknownZone(zone));
    // Checked against FNext, not FState, so that messages still waiting for their write count
    // towards the limit and towards duplicate ids.
    QList<TStoredMessage>& list = FNext.playlists[zoneName(index)];
    if (list.size() >= MaxPlaylistLength)
        return tell(done, TBoardReply::fail(400, QString(), QStringLiteral("the playlist is full (%1 messages)").arg(MaxPlaylistLength)));
    for (const TStoredMessage& stored : list) {
        if (!message.id.isEmpty() && stored.message.id == message.id)
            return tell(done, TBoardReply::fail(400, QStringLiteral("id"), QStringLiteral("\"%1\" is in the playlist already").arg(message.id)));
    }
    // Only after the checks, so that a refused message uses up no number.
    if (message.id.isEmpty())
        message.id = newId();
    // Copied for the reply, because the message is moved into the list below.
    const QString id = message.id;
    const qint64 expires = message.lifetime > 0 ? FClock().toMSecsSinceEpoch() + message.lifetime : 0;
    list.append({ std::move(message), expires });
    changed(index, { 201, QJsonObject { { QStringLiteral("id"), id } }, {} }, std::move(done));
}

void TBoard::set(const QString& zone, QList<TBoardMessage> messages, TBoardDone done)
{
    const int index = zoneIndex(zone);
    if (index < 0)
        return tell(done, unknownZone(zone));
    if (messages.size() > MaxPlaylistLength)
        return tell(done, TBoardReply::fail(400, QString(), QStringLiteral("a playlist holds at most %1 messages").arg(MaxPlaylistLength)));
    QList<TStoredMessage> list;
    QJsonArray ids;
    // One reading of the clock for the whole list: messages with equal lifetimes expire together.
    const qint64 now = FClock().toMSecsSinceEpoch();
    for (TBoardMessage& message : messages) {
        if (message.id.isEmpty())
            message.id = newId();
        ids.append(message.id);
        const qint64 expires = message.lifetime > 0 ? now + message.lifetime : 0;
        list.append({ std::move(message), expires });
    }
    FNext.playlists[zoneName(index)] = list;
    changed(index, { 200, QJsonObject { { QStringLiteral("ids"), ids } }, {} }, std::move(done));
}

void TBoard::replace(const QString& zone, const QString& id, TBoardMessage message, TBoardDone done)
{
    const int index = zoneIndex(zone);
    if (index < 0)
        return tell(done, unknownZone(zone));
    // The message may leave its id out or repeat the one it replaces; it cannot rename it. The new
    // message takes the old one's place in the order.
    if (!message.id.isEmpty() && message.id != id)
        return tell(done, TBoardReply::fail(400, QStringLiteral("id"), QStringLiteral("\"%1\" is not the id of the message it replaces, \"%2\"").arg(message.id, id)));
    QList<TStoredMessage>& list = FNext.playlists[zoneName(index)];
    const auto it = std::find_if(list.begin(), list.end(), [&](const TStoredMessage& s) { return s.message.id == id; });
    if (it == list.end())
        return tell(done, TBoardReply::fail(404, QStringLiteral("id"), QStringLiteral("no message \"%1\" in zone \"%2\"").arg(id, zoneName(index))));
    message.id = id;
    // A new message: its lifetime counts from now.
    const qint64 expires = message.lifetime > 0 ? FClock().toMSecsSinceEpoch() + message.lifetime : 0;
    *it = { std::move(message), expires };
    changed(index, { 200, QJsonObject { { QStringLiteral("id"), id } }, {} }, std::move(done));
}

void TBoard::remove(const QString& zone, const QString& id, TBoardDone done)
{
    const int index = zoneIndex(zone);
    if (index < 0)
        return tell(done, unknownZone(zone));
    QList<TStoredMessage>& list = FNext.playlists[zoneName(index)];
    const auto it = std::find_if(list.begin(), list.end(), [&](const TStoredMessage& s) { return s.message.id == id; });
    if (it == list.end())
        return tell(done, TBoardReply::fail(404, QStringLiteral("id"), QStringLiteral("no message \"%1\" in zone \"%2\"").arg(id, zoneName(index))));
    list.erase(it);
    changed(index, { 204, QJsonValue(), {} }, std::move(done));
}

void TBoard::clear(const QString& zone, TBoardDone done)
{
    const int index = zoneIndex(zone);
    if (index < 0)
        return tell(done, unknownZone(zone));
    FNext.playlists[zoneName(index)].clear();
    changed(index, { 204, QJsonValue(), {} }, std::move(done));
}

void TBoard::notify(const TBoardNotify& notify, TBoardDone done)
{
    int index = -1;
    if (!notify.zone.isEmpty()) {
        index = zoneIndex(notify.zone);
        if (index < 0)
            return tell(done, unknownZone(notify.zone));
    }
    // The limit holds only where a counter of waiting notifications has been set.
    if (FNotifyWaiting && FNotifyWaiting() >= MaxNotifyWaiting)
        return tell(done, TBoardReply::fail(429, QString(), QStringLiteral("%1 notifications wait already; try again when they are shown, or clear them").arg(MaxNotifyWaiting)));
    // Not kept: shown at once, whatever writes are in flight.
    emit notifyRequested(index, notify.message);
    // 202, as the notification is passed on but not stored. A null zone in the reply means that
    // none was named.
    tell(done, { 202, QJsonObject { { QStringLiteral("zone"), index < 0 ? QJsonValue() : QJsonValue(zoneName(index)) } }, {} });
}

void TBoard::clearNotify(TBoardDone done)
{
    emit notifyCleared();
    tell(done, { 204, QJsonValue(), {} });
}

void TBoard::setLook(const TBoardLook& change, TBoardDone done)
{
    FNext.look.merge(change);
    // The event and the reply carry the whole resulting look, not just the change, including
    // earlier changes that still wait for their write.
    const QJsonObject look = BoardLook::write(lookOf(FNext));
    take({ LookChange, { { QStringLiteral("event"), QStringLiteral("look") }, { QStringLiteral("look"), look } }, { 200, look, {} }, std::move(done) });
}

// Drops expired messages and returns the moment, in milliseconds since the epoch, when the next
// one expires, or 0 if none will. The caller can set its timer by that.
qint64 TBoard::expire()
{
    const qint64 now = FClock().toMSecsSinceEpoch();
    qint64 next = 0;
    for (int zone = 0; zone < zoneCount(); ++zone) {
        QList<TStoredMessage>& list = FNext.playlists[zoneName(zone)];
        // A message is gone at its very millisecond: with expires at 1000 it stays at 999 and goes
        // at 1000.
        const qsizetype removed = list.removeIf([&](const TStoredMessage& s) { return s.expires > 0 && s.expires <= now; });
        for (const TStoredMessage& s : std::as_const(list)) {
            if (s.expires > 0 && (next == 0 || s.expires < next))
                next = s.expires;
        }
        // Goes through the same write as a client's change, so playlist() still returns the
        // expired messages until that write succeeds.
        if (removed > 0)
            changed(zone, {}, nullptr);
    }
    return next;
}

// Shows the written state: a change that still waits for its write is not in here yet. Outputs,
// inputs and sources that were not set appear as empty arrays, an unset preset or MQTT status as
// null.
QJsonObject TBoard::boardJson() const
{
    QJsonArray zones;
    for (int i = 0; i < FFile.zones.size(); ++i) {
        const TBoardZone& zone = FFile.zones[i];
        zones.append(QJsonObject { { QStringLiteral("name"), zone.name },
                                   { QStringLiteral("index"), i },
                                   { QStringLiteral("x"), zone.rect.x() },
                                   { QStringLiteral("y"), zone.rect.y() },
                                   { QStringLiteral("width"), zone.rect.width() },
                                   { QStringLiteral("height"), zone.rect.height() } });
    }
    return { { QStringLiteral("width"), FFile.cols },
             { QStringLiteral("height"), FFile.rows },
             { QStringLiteral("spot"), QJsonObject { { QStringLiteral("width"), FFile.spotWidth },
                                                     { QStringLiteral("height"), FFile.spotHeight } } },
             { QStringLiteral("zones"), zones },
             { QStringLiteral("look"), BoardLook::write(look()) },
             { QStringLiteral("brightness"), brightness(FClock()) },
             { QStringLiteral("on"), FState.on },
             { QStringLiteral("preset"), FState.preset.isEmpty() ? QJsonValue() : QJsonValue(FState.preset) },
             { QStringLiteral("presets"), QJsonArray::fromStringList(FFile.presets.keys()) },
             { QStringLiteral("state"), stateJson() },
             { QStringLiteral("outputs"), FOutputs ? FOutputs->json() : QJsonArray() },
             { QStringLiteral("inputs"), FInputs ? FInputs() : QJsonArray() },
             { QStringLiteral("sources"), FSources ? FSources->json() : QJsonArray() },
             { QStringLiteral("schedule"), FFile.scheduleJson },
             { QStringLiteral("mqtt"), FMqttStatus.isEmpty() ? QJsonValue() : QJsonValue(FMqttStatus) } };
}

QJsonObject TBoard::stateJson() const
{
    QJsonObject orphanIds;
    const QMap<QString, QStringList> kept = orphans();
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        orphanIds.insert(it.key(), QJsonArray::fromStringList(it.value()));
    QJsonObject state { { QStringLiteral("file"), FWriter.store().path() }, { QStringLiteral("orphans"), orphanIds } };
    // The key is there only if load() was given the path of a copy of a broken state file.
    if (!FBrokenStateCopy.isEmpty())
        state.insert(QStringLiteral("brokenCopy"), FBrokenStateCopy);
    return state;
}

QJsonObject TBoard::zoneJson(int zone, const QString& showing) const
{
    QJsonArray messages;
    for (const TStoredMessage& stored : playlist(zone))
        messages.append(BoardMessage::write(stored.message));
    return { { QStringLiteral("name"), zoneName(zone) },
             { QStringLiteral("index"), zone },
             { QStringLiteral("messages"), messages },
             { QStringLiteral("showing"), showing } };
}
