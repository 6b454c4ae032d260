#pragma once

#include "boardfile.h"
#include "boardstate.h"

#include <QDateTime>
#include <functional>
#include <QJsonObject>
#include <QObject>

// The answer to an operation, in HTTP's terms (MQTT sends the errors to
// its errors topic): a status, and the body or the error.
struct TBoardReply
{
    int Status { 200 };
    QJsonValue Body;
    TBoardError Error;
    bool Ok() const { return Status < 300; }
    static TBoardReply Fail(int status, const QString& field, const QString& message)
    {
        return { status, QJsonValue(), TBoardError { field, message } };
    }
};

// What a board shows and what may change it, the same for every way in
// (HTTP, MQTT): each operation checks the zone and the ids, changes the
// state, writes it to the state file and only then answers. A failed
// write undoes the change and answers 500. It knows nothing of the
// screen: the view follows its signals.
class TBoard : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxPlaylistLength = 1000;

    // A board as its file sets it up, with the state in `store`; zones
    // the state has no playlist for start with the file's playlists.
    TBoard(TBoardFile file, TStateStore store, QObject* parent = nullptr);

    // The playlist a zone starts with when the state has none for it, in
    // place of the board file's; before Load.
    void SetStartingPlaylist(const QString& zone, const QList<TBoardMessage>& messages)
    {
        FFile.Playlists.insert(zone, messages);
    }
    // Reads the state file; what it said about a broken file, if anything.
    QString Load();

    const TBoardFile& File() const { return FFile; }
    const TBoardState& State() const { return FState; }
    // The zone named `zone`, or at that index when no zone has that
    // name; -1 for none.
    int ZoneIndex(const QString& zone) const;
    int ZoneCount() const { return int(FFile.Zones.size()); }
    QList<TStoredMessage> Playlist(int zone) const;
    // The board file's look with the clients' changes over it.
    TBoardLook Look() const;
    int Brightness(const QDateTime& now) const;

    TBoardReply Add(const QString& zone, TBoardMessage message);
    TBoardReply Set(const QString& zone, QList<TBoardMessage> messages);
    TBoardReply Remove(const QString& zone, const QString& id);
    TBoardReply Clear(const QString& zone);
    TBoardReply Notify(const TBoardNotify& notify);
    TBoardReply SetLook(const TBoardLook& change);
    // Takes out the messages whose lifetime is over; the next moment one
    // is due, or 0 for none.
    qint64 Expire();

    QJsonObject BoardJson() const;
    QJsonObject ZoneJson(int zone, const QString& showing) const;

    // The clock the board reads (tests set it).
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

signals:
    void PlaylistChanged(int zone);
    void LookChanged();
    // zone -1: over the whole board.
    void NotifyRequested(int zone, const TBoardMessage& message);
    // What clients that watch are told: a playlist or the look changed.
    void Event(const QJsonObject& event);

private:
    // Writes the state; on failure puts `before` back and says why.
    bool Commit(const TBoardState& before, TBoardReply& failure);
    QString NewId();
    TBoardReply Changed(int zone, const TBoardState& before, TBoardReply reply);
    QString ZoneName(int zone) const { return FFile.Zones[zone].Name; }

    TBoardFile FFile;
    TStateStore FStore;
    TBoardState FState;
    std::function<QDateTime()> FClock { [] { return QDateTime::currentDateTime(); } };
};
