#pragma once

#include "boardfile.h"
#include "boardstate.h"

#include <QDateTime>
#include <functional>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>

class TSources;

// The answer to an operation, in HTTP's terms (MQTT sends the errors to
// its errors topic): a status, and the body or the error.
struct TBoardReply
{
    int status { 200 };
    QJsonValue body;
    TBoardError error;
    bool ok() const { return status < 300; }
    static TBoardReply fail(int status, const QString& field, const QString& message)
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
    virtual QJsonArray json() const = 0;
    virtual TBoardReply change(const QByteArray& body) = 0;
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
    // place of the board file's; before load().
    void setStartingPlaylist(const QString& zone, const QList<TBoardMessage>& messages)
    {
        FFile.playlists.insert(zone, messages);
    }
    // Reads the state file; what there is to say of it (a broken file
    // kept aside, messages left out, zones the board file lost), a line each.
    QStringList load();

    const TBoardFile& file() const { return FFile; }
    // What the state file holds, which is what the board shows and tells.
    const TBoardState& state() const { return FState; }
    // The zone named `zone`, or at that index when no zone has that
    // name; -1 for none.
    int zoneIndex(const QString& zone) const;
    int zoneCount() const { return int(FFile.zones.size()); }
    // The messages the state keeps for zones the board file does not
    // have, by zone: they show again when a zone of that name is back.
    QMap<QString, QStringList> orphans() const;
    QList<TStoredMessage> playlist(int zone) const;
    // The board file's look with the clients' changes over it.
    TBoardLook look() const;
    int brightness(const QDateTime& now) const;

    void add(const QString& zone, TBoardMessage message, TBoardDone done);
    void set(const QString& zone, QList<TBoardMessage> messages, TBoardDone done);
    // The message with that id, replaced in its place in the playlist;
    // the new message keeps the id (it may name none, or the same).
    void replace(const QString& zone, const QString& id, TBoardMessage message, TBoardDone done);
    void remove(const QString& zone, const QString& id, TBoardDone done);
    void clear(const QString& zone, TBoardDone done);
    // A message that interrupts; refused with 429 when MaxNotifyWaiting
    // wait already (the one showing among them), as the view counts them.
    static constexpr int MaxNotifyWaiting = 100;
    void notify(const TBoardNotify& notify, TBoardDone done);
    void setNotifyWaiting(std::function<int()> waiting) { FNotifyWaiting = std::move(waiting); }
    // Ends the message that interrupts now and lets go of those waiting.
    void clearNotify(TBoardDone done);
    void setLook(const TBoardLook& change, TBoardDone done);
    // Takes out the messages whose lifetime is over; the next moment one
    // is due, or 0 for none.
    qint64 expire();
    // Changes taken and not yet in the state file.
    bool writing() const { return !FWaiting.isEmpty() || !FInWrite.isEmpty(); }

    QJsonObject boardJson() const;
    // The outputs that boardJson() reports and changeOutputs() changes; none
    // unless set.
    void setOutputs(TOutputControl* outputs) { FOutputs = outputs; }
    // The MQTT link's state for GET /api/board ({"broker", "connected"});
    // empty: the board has none.
    void setMqttStatus(const QJsonObject& status) { FMqttStatus = status; }
    TBoardReply changeOutputs(const QByteArray& body)
    {
        return FOutputs ? FOutputs->change(body)
                        : TBoardReply::fail(404, QString(), QStringLiteral("the board file sets up no outputs"));
    }
    QJsonObject zoneJson(int zone, const QString& showing) const;
    // The inputs that boardJson reports; none unless set.
    void setInputs(std::function<QJsonArray()> inputs) { FInputs = std::move(inputs); }
    // The board file's sources at work, which boardJson reports and the
    // view shows; none unless set.
    void setSources(TSources* sources) { FSources = sources; }
    TSources* sources() const { return FSources; }

    // The clock the board reads (tests set it).
    void setClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }
    QDateTime now() const { return FClock(); }

    // Off, every spot is dark (brightness 0) and the board keeps what it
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
    void playlistChanged(int zone);
    void lookChanged();
    // zone -1: over the whole board.
    void notifyRequested(int zone, const TBoardMessage& message);
    void notifyCleared();
    // What clients that watch are told: a playlist or the look changed.
    void eventOccurred(const QJsonObject& event);
    void dismissRequested();
    void nextRequested();

private:
    // A change taken into FNext, waiting for the write that holds it.
    struct TChange
    {
        // A zone, or what else the change is to.
        int zone;
        QJsonObject event;
        TBoardReply reply;
        TBoardDone done;
    };

    // A change to the look or the power, or to a record that nothing shows.
    static constexpr int LookChange = -1;
    static constexpr int RecordChange = -2;

    QString newId();
    // Takes the change made to FNext in `zone` and writes it.
    void changed(int zone, TBoardReply reply, TBoardDone done);
    void take(TChange change);
    void writeNext();
    void written(const TBoardState& written, bool ok, const TSaveFailure& failure);
    int zoneNamed(const QString& zone) const;
    QJsonObject stateJson() const;
    QString zoneName(int zone) const { return FFile.zones[zone].name; }
    TBoardLook lookOf(const TBoardState& state) const;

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
    std::function<int()> FNotifyWaiting;
    std::function<QJsonArray()> FInputs;
    TSources* FSources { nullptr };
    QJsonObject FMqttStatus;
};
