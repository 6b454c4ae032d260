#include "board.h"

#include <QJsonArray>

using namespace Panneau;

TBoard::TBoard(TBoardFile file, TStateStore store, QObject* parent)
    : QObject(parent)
    , FFile(std::move(file))
    , FStore(std::move(store))
{
}

QString TBoard::Load()
{
    QString report;
    FState = FStore.Load(FFile.Assets, &report);
    // Zones that the board file no longer has are let go; zones the
    // state has not seen yet start with the file's playlists.
    for (const QString& name : FState.Playlists.keys()) {
        if (ZoneIndex(name) < 0 || !BoardFile::IsZoneName(name))
            FState.Playlists.remove(name);
    }
    for (const TBoardZone& zone : FFile.Zones) {
        if (FState.Playlists.contains(zone.Name))
            continue;
        QList<TStoredMessage>& list = FState.Playlists[zone.Name];
        const qint64 now = FClock().toMSecsSinceEpoch();
        for (TBoardMessage message : FFile.Playlists.value(zone.Name)) {
            if (message.Id.isEmpty())
                message.Id = NewId();
            list.append({ message, message.Lifetime > 0 ? now + message.Lifetime : 0 });
        }
    }
    return report;
}

int TBoard::ZoneIndex(const QString& zone) const
{
    for (int i = 0; i < FFile.Zones.size(); ++i) {
        if (FFile.Zones[i].Name == zone)
            return i;
    }
    bool number = false;
    const int index = zone.toInt(&number);
    return number && zone == QString::number(index) && index >= 0 && index < FFile.Zones.size() ? index : -1;
}

QList<TStoredMessage> TBoard::Playlist(int zone) const
{
    return zone >= 0 && zone < FFile.Zones.size() ? FState.Playlists.value(ZoneName(zone)) : QList<TStoredMessage>();
}

TBoardLook TBoard::Look() const
{
    TBoardLook look = FFile.Look;
    look.Merge(FState.Look);
    return look;
}

int TBoard::Brightness(const QDateTime& now) const
{
    return BoardFile::BrightnessAt(FFile.Schedule, Look().Brightness.value_or(100), now.time());
}

QString TBoard::NewId()
{
    return QStringLiteral("m%1").arg(FState.NextId++);
}

bool TBoard::Commit(const TBoardState& before, TBoardReply& failure)
{
    QString error;
    if (FStore.Save(FState, &error))
        return true;
    FState = before;
    failure = TBoardReply::Fail(500, QString(), QStringLiteral("the state file cannot be written: %1").arg(error));
    return false;
}

TBoardReply TBoard::Changed(int zone, const TBoardState& before, TBoardReply reply)
{
    TBoardReply failure;
    if (!Commit(before, failure))
        return failure;
    emit PlaylistChanged(zone);
    QJsonArray ids;
    for (const TStoredMessage& stored : Playlist(zone))
        ids.append(stored.Message.Id);
    emit Event({ { QStringLiteral("event"), QStringLiteral("playlist") },
                 { QStringLiteral("zone"), ZoneName(zone) },
                 { QStringLiteral("ids"), ids } });
    return reply;
}

namespace {

TBoardReply UnknownZone(const QString& zone)
{
    return TBoardReply::Fail(404, QStringLiteral("zone"), QStringLiteral("no zone is named \"%1\" or has that index").arg(zone));
}

}

TBoardReply TBoard::Add(const QString& zone, TBoardMessage message)
{
    const int index = ZoneIndex(zone);
    if (index < 0)
        return UnknownZone(zone);
    const TBoardState before = FState;
    QList<TStoredMessage>& list = FState.Playlists[ZoneName(index)];
    if (list.size() >= MaxPlaylistLength)
        return TBoardReply::Fail(400, QString(), QStringLiteral("the playlist is full (%1 messages)").arg(MaxPlaylistLength));
    for (const TStoredMessage& stored : list) {
        if (!message.Id.isEmpty() && stored.Message.Id == message.Id)
            return TBoardReply::Fail(400, QStringLiteral("id"), QStringLiteral("\"%1\" is in the playlist already").arg(message.Id));
    }
    if (message.Id.isEmpty())
        message.Id = NewId();
    const QString id = message.Id;
    const qint64 expires = message.Lifetime > 0 ? FClock().toMSecsSinceEpoch() + message.Lifetime : 0;
    list.append({ std::move(message), expires });
    return Changed(index, before, { 201, QJsonObject { { QStringLiteral("id"), id } }, {} });
}

TBoardReply TBoard::Set(const QString& zone, QList<TBoardMessage> messages)
{
    const int index = ZoneIndex(zone);
    if (index < 0)
        return UnknownZone(zone);
    if (messages.size() > MaxPlaylistLength)
        return TBoardReply::Fail(400, QString(), QStringLiteral("a playlist holds at most %1 messages").arg(MaxPlaylistLength));
    const TBoardState before = FState;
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
    FState.Playlists[ZoneName(index)] = list;
    return Changed(index, before, { 200, QJsonObject { { QStringLiteral("ids"), ids } }, {} });
}

TBoardReply TBoard::Remove(const QString& zone, const QString& id)
{
    const int index = ZoneIndex(zone);
    if (index < 0)
        return UnknownZone(zone);
    const TBoardState before = FState;
    QList<TStoredMessage>& list = FState.Playlists[ZoneName(index)];
    const auto it = std::find_if(list.begin(), list.end(), [&](const TStoredMessage& s) { return s.Message.Id == id; });
    if (it == list.end())
        return TBoardReply::Fail(404, QStringLiteral("id"), QStringLiteral("no message \"%1\" in zone \"%2\"").arg(id, ZoneName(index)));
    list.erase(it);
    return Changed(index, before, { 204, QJsonValue(), {} });
}

TBoardReply TBoard::Clear(const QString& zone)
{
    const int index = ZoneIndex(zone);
    if (index < 0)
        return UnknownZone(zone);
    const TBoardState before = FState;
    FState.Playlists[ZoneName(index)].clear();
    return Changed(index, before, { 204, QJsonValue(), {} });
}

TBoardReply TBoard::Notify(const TBoardNotify& notify)
{
    int index = -1;
    if (!notify.Zone.isEmpty()) {
        index = ZoneIndex(notify.Zone);
        if (index < 0)
            return UnknownZone(notify.Zone);
    }
    emit NotifyRequested(index, notify.Message);
    return { 202, QJsonObject { { QStringLiteral("zone"), index < 0 ? QJsonValue() : QJsonValue(ZoneName(index)) } }, {} };
}

TBoardReply TBoard::SetLook(const TBoardLook& change)
{
    const TBoardState before = FState;
    FState.Look.Merge(change);
    TBoardReply failure;
    if (!Commit(before, failure))
        return failure;
    emit LookChanged();
    const QJsonObject look = BoardLook::Write(Look());
    emit Event({ { QStringLiteral("event"), QStringLiteral("look") }, { QStringLiteral("look"), look } });
    return { 200, look, {} };
}

qint64 TBoard::Expire()
{
    const qint64 now = FClock().toMSecsSinceEpoch();
    qint64 next = 0;
    for (int zone = 0; zone < ZoneCount(); ++zone) {
        QList<TStoredMessage>& list = FState.Playlists[ZoneName(zone)];
        const TBoardState before = FState;
        const qsizetype removed = list.removeIf([&](const TStoredMessage& s) { return s.Expires > 0 && s.Expires <= now; });
        for (const TStoredMessage& s : list) {
            if (s.Expires > 0 && (next == 0 || s.Expires < next))
                next = s.Expires;
        }
        if (removed > 0)
            Changed(zone, before, {});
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
             { QStringLiteral("brightness"), Brightness(FClock()) } };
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
