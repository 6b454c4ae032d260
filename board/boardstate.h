#pragma once

#include "boardlook.h"
#include "boardmessage.h"
#include "boardread.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// A message in a zone's playlist as the board keeps it: with its id and,
// for a message with a lifetime, the moment it leaves (ms since the
// epoch), so that a restart does not give it a new life.
struct TStoredMessage
{
    TBoardMessage message;
    qint64 expires { 0 };
};

// What a board shows and keeps across restarts: each zone's playlist by
// the zone's name, and the look that clients set over the board file's.
struct TBoardState
{
    QMap<QString, QList<TStoredMessage>> playlists;
    TBoardLook look;
    // The number in the next id the board gives ("m12").
    qint64 nextId { 1 };
    // Switched off, the board shows nothing and keeps the rest.
    bool on { true };
    // The preset switched to last; empty for none.
    QString preset;
    // The retained topics announced to Home Assistant, which --ha-remove
    // empties.
    QStringList announced;
};

namespace BoardState {
QByteArray write(const TBoardState& state);
// A state file's bytes. Messages are read as clients' are, against the
// board's folders; one that no longer reads (its font was taken away) is
// left out and named in `dropped`, which does not make the file broken.
TBoardRead<TBoardState> read(const QByteArray& bytes, const TBoardAssets& assets, QStringList* dropped = nullptr);
}

// Why the state file was not written.
struct TSaveFailure
{
    enum EKind {
        // The file or its folder cannot be made.
        CannotOpen,
        // The disk did not take the whole file (full, over quota, failing):
        // the file as it was stays.
        NoRoom,
    };
    EKind kind { CannotOpen };
    QString reason;
};

// The state file. Save writes a whole new file and renames it over the
// old one (QSaveFile), so that a crash at any moment leaves either the
// old state or the new one, never a mixture.
class TStateStore
{
public:
    explicit TStateStore(QString path) : FPath(std::move(path)) {}
    QString path() const { return FPath; }

    // The state in the file, or an empty one: when there is no file, and
    // when it cannot be read, in which case it is kept aside as
    // "<file>.broken-<UTC time>" (`keptAside`), never over one kept
    // before, and `report` says so.
    TBoardState load(const TBoardAssets& assets, QString* report, QString* keptAside = nullptr) const;
    // False, with the reason, when the file cannot be written whole; the
    // file as it was stays then.
    bool save(const TBoardState& state, TSaveFailure* failure) const;
    // The same with the state's bytes; safe from any thread.
    bool saveBytes(const QByteArray& bytes, TSaveFailure* failure) const;

private:
    QString FPath;
};

// Writes the state file on a thread of its own, so that the event loop
// (the sign's frames, the clients) never waits for a disk flush. One write
// at a time: the caller gathers what changes while a write is in flight
// and hands the newest state when it is told the write is done. `done`
// runs on the thread that asked, from its event loop, never inside write().
class TStateWriter : public QObject
{
    Q_OBJECT
public:
    using TDone = std::function<void(bool ok, const TSaveFailure& failure)>;

    explicit TStateWriter(TStateStore store, QObject* parent = nullptr);
    // Finishes the write in flight (its `done` is not called).
    ~TStateWriter() override;

    const TStateStore& store() const { return FStore; }
    bool busy() const { return bool(FDone); }
    // Only when not busy().
    void write(QByteArray bytes, TDone done);

private:
    void run();

    const TStateStore FStore;
    TDone FDone;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::optional<QByteArray> FJob;
    bool FStop { false };
    std::thread FThread;
};
