#include "board.h"

#include <QJsonArray>

using namespace Panneau;

TBoard::TBoard(TBoardFile file, TStateStore store, QObject* parent)
    : QObject(parent)
    , FFile(std::move(file))
    , FWriter(std::move(store))
{
}

QStringList TBoard::Load()
{
    QString report;
    FState = FWriter.Store().Load(FFile.Assets, &report, &FBrokenStateCopy);
    QStringList reports;
    if (!report.isEmpty())
        reports.append(report);
    // A zone that the board file no longer has keeps its playlist in the
    // state, unseen, until a zone of that name is back: what the board
    // accepted is not let go because a file was edited.
    for (auto it = FState.Playlists.cbegin(); it != FState.Playlists.cend(); ++it) {
        if (ZoneNamed(it.key()) < 0 && !it.value().isEmpty()) {
            reports.append(QStringLiteral("%1: zone \"%2\" is not in the board file; its %3 messages are kept until it is again")
                               .arg(FWriter.Store().Path(), it.key())
                               .arg(it.value().size()));
        }
    }
    // Zones the state has not seen yet start with the file's playlists.
    for (const TBoardZone& zone : FFile.Zones) {
        if (FState.Playlists.contains(zone.Name))
            continue;
        QList<TStoredMessage>& list = FState.Playlists[zone.Name];
        const qint64 now = FClock().toMSecsSinceEpoch();
        for (TBoardMessage message : FFile.Playlists.value(zone.Name)) {
            if (message.Id.isEmpty())
                message.Id = QStringLiteral("m%1").arg(FState.NextId++);
            list.append({ message, message.Lifetime > 0 ? now + message.Lifetime : 0 });
        }
    }
    FNext = FState;
    return reports;
}

int TBoard::ZoneNamed(const QString& zone) const
{
    for (int i = 0; i < FFile.Zones.size(); ++i) {
        if (FFile.Zones[i].Name == zone)
            return i;
    }
    return -1;
}

QMap<QString, QStringList> TBoard::Orphans() const
{
    QMap<QString, QStringList> orphans;
    for (auto it = FState.Playlists.cbegin(); it != FState.Playlists.cend(); ++it) {
        if (ZoneNamed(it.key()) >= 0)
            continue;
        for (const TStoredMessage& stored : it.value())
            orphans[it.key()].append(stored.Message.Id);
    }
    return orphans;
}

int TBoard::ZoneIndex(const QString& zone) const
{
    if (const int named = ZoneNamed(zone); named >= 0)
        return named;
    bool number = false;
    const int index = zone.toInt(&number);
    return number && zone == QString::number(index) && index >= 0 && index < FFile.Zones.size() ? index : -1;
}

QList<TStoredMessage> TBoard::Playlist(int zone) const
{
    return zone >= 0 && zone < FFile.Zones.size() ? FState.Playlists.value(ZoneName(zone)) : QList<TStoredMessage>();
}

TBoardLook TBoard::LookOf(const TBoardState& state) const
{
    TBoardLook look = FFile.Look;
    look.Merge(state.Look);
    return look;
}

TBoardLook TBoard::Look() const
{
    return LookOf(FState);
}

int TBoard::Brightness(const QDateTime& now) const
{
    if (!FState.on)
        return 0;
    return Schedule::brightnessAt(FFile.Schedule, FFile.location, Look().Brightness.value_or(100), now);
}

QString TBoard::NewId()
{
    return QStringLiteral("m%1").arg(FNext.NextId++);
}

namespace {

void Tell(const TBoardDone& done, const TBoardReply& reply)
{
    if (done)
        done(reply);
}

TBoardReply UnknownZone(const QString& zone)
{
    return TBoardReply::Fail(404, QStringLiteral("zone"), QStringLiteral("no zone is named \"%1\" or has that index").arg(zone));
}

}

void TBoard::Changed(int zone, TBoardReply reply, TBoardDone done)
{
    // The playlist as this change left it, even when later changes go
    // into the same write.
    QJsonArray ids;
    for (const TStoredMessage& stored : FNext.Playlists.value(ZoneName(zone)))
        ids.append(stored.Message.Id);
    Take({ zone,
           { { QStringLiteral("event"), QStringLiteral("playlist") }, { QStringLiteral("zone"), ZoneName(zone) }, { QStringLiteral("ids"), ids } },
           std::move(reply),
           std::move(done) });
}

void TBoard::Take(TChange change)
{
    FWaiting.append(std::move(change));
    WriteNext();
}

void TBoard::WriteNext()
{
    if (FWriter.Busy() || FWaiting.isEmpty())
        return;
    FInWrite = std::exchange(FWaiting, {});
    const TBoardState next = FNext;
    FWriter.Write(BoardState::Write(next), [this, next](bool ok, const TSaveFailure& failure) { Written(next, ok, failure); });
}

void TBoard::Written(const TBoardState& written, bool ok, const TSaveFailure& failure)
{
    const QList<TChange> changes = std::exchange(FInWrite, {});
    if (!ok) {
        // The changes taken since were checked against these (an id
        // given, a message to remove): they go too.
        const QList<TChange> undone = changes + std::exchange(FWaiting, {});
        FNext = FState;
        // 507: the disk is full, which the client may wait out; 500: the
        // file cannot be made at all.
        const TBoardReply refusal =
            failure.Kind == TSaveFailure::NoRoom
                ? TBoardReply::Fail(507, QString(), QStringLiteral("the state file cannot be written whole, so nothing was changed: %1").arg(failure.Reason))
                : TBoardReply::Fail(500, QString(), QStringLiteral("the state file cannot be written: %1").arg(failure.Reason));
        for (const TChange& change : undone)
            Tell(change.Done, refusal);
        return;
    }
    FState = written;
    QList<int> zones;
    bool look = false;
    for (const TChange& change : changes) {
        if (change.Zone == LookChange)
            look = true;
        else if (change.Zone >= 0 && !zones.contains(change.Zone))
            zones.append(change.Zone);
    }
    // Each zone takes its new playlist once, however many changes the
    // write held; each change is told and answered.
    for (int zone : std::as_const(zones))
        emit PlaylistChanged(zone);
    if (look)
        emit LookChanged();
    for (const TChange& change : changes) {
        if (!change.Event.isEmpty())
            emit Event(change.Event);
    }
    for (const TChange& change : changes)
        Tell(change.Done, change.Reply);
    WriteNext();
}

void TBoard::Add(const QString& zone, TBoardMessage message, TBoardDone done)
{
    const int index = ZoneIndex(zone);
    if (index < 0)
        return Tell(done, UnknownZone(zone));
    QList<TStoredMessage>& list = FNext.Playlists[ZoneName(index)];
    if (list.size() >= MaxPlaylistLength)
        return Tell(done, TBoardReply::Fail(400, QString(), QStringLiteral("the playlist is full (%1 messages)").arg(MaxPlaylistLength)));
    for (const TStoredMessage& stored : list) {
        if (!message.Id.isEmpty() && stored.Message.Id == message.Id)
            return Tell(done, TBoardReply::Fail(400, QStringLiteral("id"), QStringLiteral("\"%1\" is in the playlist already").arg(message.Id)));
    }
    if (message.Id.isEmpty())
        message.Id = NewId();
    const QString id = message.Id;
    const qint64 expires = message.Lifetime > 0 ? FClock().toMSecsSinceEpoch() + message.Lifetime : 0;
    list.append({ std::move(message), expires });
    Changed(index, { 201, QJsonObject { { QStringLiteral("id"), id } }, {} }, std::move(done));
}

void TBoard::Set(const QString& zone, QList<TBoardMessage> messages, TBoardDone done)
{
    const int index = ZoneIndex(zone);
    if (index < 0)
        return Tell(done, UnknownZone(zone));
    if (messages.size() > MaxPlaylistLength)
        return Tell(done, TBoardReply::Fail(400, QString(), QStringLiteral("a playlist holds at most %1 messages").arg(MaxPlaylistLength)));
    QList<TStoredMessage> list;
    QJsonArray ids;
    const qint64 now = FClock().toMSecsSinceEpoch();
    for (TBoardMessage& message : messages) {
        if (message.Id.isEmpty())
            message.Id = NewId();
        ids.append(message.Id);
        const qint64 expires = message.Lifetime > 0 ? now + message.Lifetime : 0;
        list.append({ std::move(message), expires });
    }
    FNext.Playlists[ZoneName(index)] = list;
    Changed(index, { 200, QJsonObject { { QStringLiteral("ids"), ids } }, {} }, std::move(done));
}

void TBoard::Remove(const QString& zone, const QString& id, TBoardDone done)
{
    const int index = ZoneIndex(zone);
    if (index < 0)
        return Tell(done, UnknownZone(zone));
    QList<TStoredMessage>& list = FNext.Playlists[ZoneName(index)];
    const auto it = std::find_if(list.begin(), list.end(), [&](const TStoredMessage& s) { return s.Message.Id == id; });
    if (it == list.end())
        return Tell(done, TBoardReply::Fail(404, QStringLiteral("id"), QStringLiteral("no message \"%1\" in zone \"%2\"").arg(id, ZoneName(index))));
    list.erase(it);
    Changed(index, { 204, QJsonValue(), {} }, std::move(done));
}

void TBoard::Clear(const QString& zone, TBoardDone done)
{
    const int index = ZoneIndex(zone);
    if (index < 0)
        return Tell(done, UnknownZone(zone));
    FNext.Playlists[ZoneName(index)].clear();
    Changed(index, { 204, QJsonValue(), {} }, std::move(done));
}

void TBoard::Notify(const TBoardNotify& notify, TBoardDone done)
{
    int index = -1;
    if (!notify.Zone.isEmpty()) {
        index = ZoneIndex(notify.Zone);
        if (index < 0)
            return Tell(done, UnknownZone(notify.Zone));
    }
    // Not kept: shown at once, whatever writes are in flight.
    emit NotifyRequested(index, notify.Message);
    Tell(done, { 202, QJsonObject { { QStringLiteral("zone"), index < 0 ? QJsonValue() : QJsonValue(ZoneName(index)) } }, {} });
}

void TBoard::SetLook(const TBoardLook& change, TBoardDone done)
{
    FNext.Look.Merge(change);
    const QJsonObject look = BoardLook::Write(LookOf(FNext));
    Take({ LookChange, { { QStringLiteral("event"), QStringLiteral("look") }, { QStringLiteral("look"), look } }, { 200, look, {} }, std::move(done) });
}

qint64 TBoard::Expire()
{
    const qint64 now = FClock().toMSecsSinceEpoch();
    qint64 next = 0;
    for (int zone = 0; zone < ZoneCount(); ++zone) {
        QList<TStoredMessage>& list = FNext.Playlists[ZoneName(zone)];
        const qsizetype removed = list.removeIf([&](const TStoredMessage& s) { return s.Expires > 0 && s.Expires <= now; });
        for (const TStoredMessage& s : std::as_const(list)) {
            if (s.Expires > 0 && (next == 0 || s.Expires < next))
                next = s.Expires;
        }
        if (removed > 0)
            Changed(zone, {}, nullptr);
    }
    return next;
}

QJsonObject TBoard::BoardJson() const
{
    QJsonArray zones;
    for (int i = 0; i < FFile.Zones.size(); ++i) {
        const TBoardZone& zone = FFile.Zones[i];
        zones.append(QJsonObject { { QStringLiteral("name"), zone.Name },
                                   { QStringLiteral("index"), i },
                                   { QStringLiteral("x"), zone.Rect.x() },
                                   { QStringLiteral("y"), zone.Rect.y() },
                                   { QStringLiteral("width"), zone.Rect.width() },
                                   { QStringLiteral("height"), zone.Rect.height() } });
    }
    return { { QStringLiteral("width"), FFile.Cols },
             { QStringLiteral("height"), FFile.Rows },
             { QStringLiteral("spot"), QJsonObject { { QStringLiteral("width"), FFile.SpotWidth },
                                                     { QStringLiteral("height"), FFile.SpotHeight } } },
             { QStringLiteral("zones"), zones },
             { QStringLiteral("look"), BoardLook::Write(Look()) },
             { QStringLiteral("brightness"), Brightness(FClock()) },
             { QStringLiteral("on"), FState.on },
             { QStringLiteral("preset"), FState.preset.isEmpty() ? QJsonValue() : QJsonValue(FState.preset) },
             { QStringLiteral("presets"), QJsonArray::fromStringList(FFile.presets.keys()) },
             { QStringLiteral("state"), StateJson() },
             { QStringLiteral("outputs"), FOutputs ? FOutputs->Json() : QJsonArray() },
             { QStringLiteral("schedule"), FFile.scheduleJson },
             { QStringLiteral("mqtt"), FMqttStatus.isEmpty() ? QJsonValue() : QJsonValue(FMqttStatus) } };
}

QJsonObject TBoard::StateJson() const
{
    QJsonObject orphans;
    const QMap<QString, QStringList> kept = Orphans();
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        orphans.insert(it.key(), QJsonArray::fromStringList(it.value()));
    QJsonObject state { { QStringLiteral("file"), FWriter.Store().Path() }, { QStringLiteral("orphans"), orphans } };
    if (!FBrokenStateCopy.isEmpty())
        state.insert(QStringLiteral("brokenCopy"), FBrokenStateCopy);
    return state;
}

QJsonObject TBoard::ZoneJson(int zone, const QString& showing) const
{
    QJsonArray messages;
    for (const TStoredMessage& stored : Playlist(zone))
        messages.append(BoardMessage::Write(stored.Message));
    return { { QStringLiteral("name"), ZoneName(zone) },
             { QStringLiteral("index"), zone },
             { QStringLiteral("messages"), messages },
             { QStringLiteral("showing"), showing } };
}
