#pragma once

#include "boardfile.h"
#include "boardstate.h"

#include <QDateTime>
#include <functional>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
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

// The board's LED outputs as the program runs them: the board reports
// them and hands their changes on.
class TOutputControl
{
public:
    virtual ~TOutputControl() = default;
    virtual QJsonArray Json() const = 0;
    virtual TBoardReply Change(const QByteArray& body) = 0;
};

// Told an operation's answer: at once for a refusal or for what is not
// kept (notify), and for a change once the state file holds it.
using TBoardDone = std::function<void(const TBoardReply&)>;

// What a board shows and what may change it, the same for every way in
// (HTTP, MQTT): each operation checks the zone and the ids and takes the
// change; it is shown, told to watchers and answered only when the state
// file holds it. The file is written on a thread of its own, so that the
// frames and the other clients never wait for the disk: changes taken
// while a write is in flight go into the next write together. A failed
// write undoes its changes and those taken after them (each checked
// against them) and answers them all 500. It knows nothing of the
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
    // Reads the state file; what there is to say of it (a broken file
    // kept aside, messages left out, zones the board file lost), a line each.
    QStringList Load();

    const TBoardFile& File() const { return FFile; }
    // What the state file holds, which is what the board shows and tells.
    const TBoardState& State() const { return FState; }
    // The zone named `zone`, or at that index when no zone has that
    // name; -1 for none.
    int ZoneIndex(const QString& zone) const;
    int ZoneCount() const { return int(FFile.Zones.size()); }
    // The messages the state keeps for zones the board file does not
    // have, by zone: they show again when a zone of that name is back.
    QMap<QString, QStringList> Orphans() const;
    QList<TStoredMessage> Playlist(int zone) const;
    // The board file's look with the clients' changes over it.
    TBoardLook Look() const;
    int Brightness(const QDateTime& now) const;

    void Add(const QString& zone, TBoardMessage message, TBoardDone done);
    void Set(const QString& zone, QList<TBoardMessage> messages, TBoardDone done);
    void Remove(const QString& zone, const QString& id, TBoardDone done);
    void Clear(const QString& zone, TBoardDone done);
    void Notify(const TBoardNotify& notify, TBoardDone done);
    void SetLook(const TBoardLook& change, TBoardDone done);
    // Takes out the messages whose lifetime is over; the next moment one
    // is due, or 0 for none.
    qint64 Expire();
    // Changes taken and not yet in the state file.
    bool Writing() const { return !FWaiting.isEmpty() || !FInWrite.isEmpty(); }

    QJsonObject BoardJson() const;
    // The outputs that BoardJson reports and ChangeOutputs changes; none
    // unless set.
    void SetOutputs(TOutputControl* outputs) { FOutputs = outputs; }
    // The MQTT link's state for GET /api/board ({"broker", "connected"});
    // empty: the board has none.
    void setMqttStatus(const QJsonObject& status) { FMqttStatus = status; }
    TBoardReply ChangeOutputs(const QByteArray& body)
    {
        return FOutputs ? FOutputs->Change(body)
                        : TBoardReply::Fail(404, QString(), QStringLiteral("the board file sets up no outputs"));
    }
    QJsonObject ZoneJson(int zone, const QString& showing) const;

    // The clock the board reads (tests set it).
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }
    QDateTime now() const { return FClock(); }

    // Off, every spot is dark (Brightness 0) and the board keeps what it
    // shows and is told, and the look it had comes back when it is on.
    bool isOn() const { return FState.on; }
    void setPower(bool on, TBoardDone done);
    // The preset switched to last (empty: none), and switching to one of
    // the board file's: its zones' playlists, its look over the clients'.
    QString preset() const { return FState.preset; }
    void switchPreset(const QString& name, TBoardDone done);
    // The retained topics announced to Home Assistant.
    QStringList announced() const { return FState.announced; }
    void setAnnounced(const QStringList& topics, TBoardDone done);
    // Asks the view to end the message that interrupts, or to move each
    // zone on to its next message; nothing is kept.
    void dismiss() { emit dismissRequested(); }
    void next() { emit nextRequested(); }

signals:
    void PlaylistChanged(int zone);
    void LookChanged();
    // zone -1: over the whole board.
    void NotifyRequested(int zone, const TBoardMessage& message);
    // What clients that watch are told: a playlist or the look changed.
    void Event(const QJsonObject& event);
    void dismissRequested();
    void nextRequested();

private:
    // A change taken into FNext, waiting for the write that holds it.
    struct TChange
    {
        // A zone, or what else the change is to.
        int Zone;
        QJsonObject Event;
        TBoardReply Reply;
        TBoardDone Done;
    };

    // A change to the look or the power, or to a record that nothing shows.
    static constexpr int LookChange = -1;
    static constexpr int RecordChange = -2;

    QString NewId();
    // Takes the change made to FNext in `zone` and writes it.
    void Changed(int zone, TBoardReply reply, TBoardDone done);
    void Take(TChange change);
    void WriteNext();
    void Written(const TBoardState& written, bool ok, const TSaveFailure& failure);
    int ZoneNamed(const QString& zone) const;
    QJsonObject StateJson() const;
    QString ZoneName(int zone) const { return FFile.Zones[zone].Name; }
    TBoardLook LookOf(const TBoardState& state) const;

    TBoardFile FFile;
    TStateWriter FWriter;
    // FState: in the file. FNext: with every change taken since, which
    // the next changes are checked against.
    TBoardState FState;
    TBoardState FNext;
    // Where a state file that did not read was kept at start, if one was.
    QString FBrokenStateCopy;
    QList<TChange> FWaiting;
    QList<TChange> FInWrite;
    std::function<QDateTime()> FClock { [] { return QDateTime::currentDateTime(); } };
    TOutputControl* FOutputs { nullptr };
    QJsonObject FMqttStatus;
};
