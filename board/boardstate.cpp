/*
 * Turns a board's state into compact JSON and back, and keeps it in one file. Reading refuses the
 * whole document over one bad top-level field, but a playlist entry that does not read costs just
 * itself. Loading falls back to an empty state and tries to rename the unreadable file, so that
 * the next save does not replace it. The writer's thread takes bytes from a slot guarded by a
 * mutex, stores them with saveBytes(), and posts the result to the event loop of the object's
 * thread.
 */
#include "boardstate.h"

#include "jsonfields_p.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>

using namespace Panneau;

namespace {

// A moment far beyond any lifetime, and within what a double holds as a
// whole number.
constexpr qint64 LatestExpiry = qint64(1) << 53;
// More than a board with its most zones announces.
constexpr int MaxAnnounced = 1024;

TBoardRead<TStoredMessage> readStored(const QJsonValue& value, const TBoardAssets& assets, const QString& path)
{
    if (!value.isObject())
        return TBoardError { path, QStringLiteral("must be an object") };
    TJsonFields fields(value.toObject(), path);
    TStoredMessage stored;
    fields.readInt64(QStringLiteral("expires"), 0, LatestExpiry, stored.expires);
    if (fields.failed())
        return fields.error();
    const TBoardRead<TBoardMessage> message = BoardMessage::read(fields.take(QStringLiteral("message")), assets, fields.pathOf(QStringLiteral("message")));
    if (!message.ok())
        return message.error();
    // An empty id must not get in: the view finds a message's place by its id and takes an empty
    // one for an interruption.
    if (message.value().id.isEmpty())
        return TBoardError { fields.pathOf(QStringLiteral("message")), QStringLiteral("has no id") };
    stored.message = message.value();
    return stored;
}

}

namespace BoardState {

// Fields at their defaults (no expiry, switched on, no preset, nothing announced) are left out;
// read() starts from a default TBoardState, so they come back the same.
QByteArray write(const TBoardState& state)
{
    QJsonObject playlists;
    for (auto it = state.playlists.begin(); it != state.playlists.end(); ++it) {
        QJsonArray messages;
        for (const TStoredMessage& stored : it.value()) {
            QJsonObject entry { { QStringLiteral("message"), BoardMessage::write(stored.message) } };
            if (stored.expires > 0)
                entry.insert(QStringLiteral("expires"), stored.expires);
            messages.append(entry);
        }
        playlists.insert(it.key(), messages);
    }
    QJsonObject root {
        { QStringLiteral("version"), 1 },
        { QStringLiteral("nextId"), state.nextId },
        { QStringLiteral("look"), BoardLook::write(state.look) },
        { QStringLiteral("playlists"), playlists },
    };
    if (!state.on)
        root.insert(QStringLiteral("on"), false);
    if (!state.preset.isEmpty())
        root.insert(QStringLiteral("preset"), state.preset);
    if (!state.announced.isEmpty())
        root.insert(QStringLiteral("announced"), QJsonArray::fromStringList(state.announced));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

TBoardRead<TBoardState> read(const QByteArray& bytes, const TBoardAssets& assets, QStringList* dropped)
{
    const TBoardRead<QJsonValue> document = BoardJson::parseDocument(bytes);
    if (!document.ok())
        return document.error();
    if (!document.value().isObject())
        return TBoardError { QString(), QStringLiteral("a state file is a JSON object") };
    TJsonFields fields(document.value().toObject(), QString());
    TBoardState state;
    int version = 0;
    fields.readInt(QStringLiteral("version"), 1, 1, version);
    // 2^50 stays well under 2^53, up to which a JSON number held as a double is exact, so the
    // counter has room to grow after loading.
    fields.readInt64(QStringLiteral("nextId"), 1, qint64(1) << 50, state.nextId);
    const QJsonValue look = fields.take(QStringLiteral("look"));
    if (!fields.failed() && !look.isUndefined()) {
        const TBoardRead<TBoardLook> read = BoardLook::read(look, QStringLiteral("look"));
        if (!read.ok())
            return read.error();
        state.look = read.value();
    }
    fields.readBool(QStringLiteral("on"), state.on);
    fields.readString(QStringLiteral("preset"), BoardMessage::MaxIdLength, state.preset);
    const QJsonValue announced = fields.take(QStringLiteral("announced"));
    if (!fields.failed() && !announced.isUndefined()) {
        // toArray() gives an empty array for any other kind of value, so the type is tested on
        // `announced` itself.
        const QJsonArray topics = announced.toArray();
        if (!announced.isArray() || topics.size() > MaxAnnounced
            || std::any_of(topics.begin(), topics.end(), [](const QJsonValue& t) { return !t.isString() || t.toString().size() > 1024; }))
            fields.fail(QStringLiteral("announced"), QStringLiteral("must be an array of up to %1 topics").arg(MaxAnnounced));
        for (const QJsonValue& topic : topics)
            state.announced.append(topic.toString());
    }
    const QJsonValue playlists = fields.take(QStringLiteral("playlists"));
    if (!fields.failed() && !playlists.isObject())
        fields.fail(QStringLiteral("playlists"), QStringLiteral("must be an object"));
    if (const auto error = fields.finish())
        return *error;
    const QJsonObject zones = playlists.toObject();
    for (auto it = zones.begin(); it != zones.end(); ++it) {
        const QString path = QStringLiteral("playlists.") + it.key();
        if (!it.value().isArray())
            return TBoardError { path, QStringLiteral("must be an array") };
        // The list is made before its entries are read, so a zone whose array is empty, or whose
        // entries are all left out, still stands in the state with an empty list.
        QList<TStoredMessage>& list = state.playlists[it.key()];
        const QJsonArray entries = it.value().toArray();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // The third entry of a zone "main" is named playlists.main[2].
            const QString itemPath = path + QStringLiteral("[%1]").arg(i);
            const TBoardRead<TStoredMessage> stored = readStored(entries[i], assets, itemPath);
            if (stored.ok())
                list.append(stored.value());
            else if (dropped)
                dropped->append(stored.error().text());
        }
    }
    return state;
}

}

namespace {

// Moves a state file that does not read out of the way, under a name of
// its own, so that an earlier one kept aside stays where it is.
QString keepAside(const QString& path)
{
    // The stamp has whole seconds, so two files set aside within one second want the same name:
    // the first gets it bare, the next ends in -2, and so on up to -100.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (int n = 1; n <= 100; ++n) {
        const QString aside = QStringLiteral("%1.broken-%2").arg(path, stamp) + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        // A rename never replaces a file here: QFile refuses when the name is taken.
        if (QFile::rename(path, aside))
            return aside;
        // The name is free and the rename still failed, so another number would not help; the
        // empty result tells load() that the file was not moved.
        if (!QFile::exists(aside))
            break;
    }
    return QString();
}

}

TBoardState TStateStore::load(const TBoardAssets& assets, QString* report, QString* keptAside) const
{
    QFile file(FPath);
    if (!file.exists())
        return TBoardState();
    QString reason;
    if (file.open(QIODevice::ReadOnly)) {
        QStringList dropped;
        const TBoardRead<TBoardState> read = BoardState::read(file.readAll(), assets, &dropped);
        if (read.ok()) {
            if (!dropped.isEmpty() && report)
                *report = QStringLiteral("%1: left out messages that no longer read: %2").arg(FPath, dropped.join(QStringLiteral("; ")));
            return read.value();
        }
        reason = read.error().text();
        // Closed before keepAside(), as some platforms do not rename an open file.
        file.close();
    } else {
        reason = file.errorString();
    }
    const QString aside = keepAside(FPath);
    if (keptAside)
        *keptAside = aside;
    if (report) {
        *report = !aside.isEmpty() ? QStringLiteral("%1 cannot be read (%2); kept as %3, starting empty").arg(FPath, reason, aside)
                                   : QStringLiteral("%1 cannot be read (%2) nor moved aside; starting empty").arg(FPath, reason);
    }
    return TBoardState();
}

bool TStateStore::save(const TBoardState& state, TSaveFailure* failure) const
{
    return saveBytes(BoardState::write(state), failure);
}

bool TStateStore::saveBytes(const QByteArray& bytes, TSaveFailure* failure) const
{
    const auto fail = [&](TSaveFailure::EKind kind, const QString& reason) {
        if (failure)
            *failure = { kind, QStringLiteral("%1: %2").arg(FPath, reason) };
        return false;
    };
    QDir().mkpath(QFileInfo(FPath).absolutePath());
    QSaveFile file(FPath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(TSaveFailure::CannotOpen, file.errorString());
    // QSaveFile buffers: a write can report every byte taken while the
    // disk refused them, and a failed flush is not remembered when it
    // commits. So the count and the flush are checked here, and the old
    // file stays unless every byte reached the new one.
    const qint64 written = file.write(bytes);
    if (written != bytes.size() || !file.flush()) {
        // Taken first, because cancelWriting() puts an error text of its own in its place.
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(TSaveFailure::NoRoom, reason.isEmpty() ? QStringLiteral("the disk took only part of it") : reason);
    }
    if (!file.commit())
        return fail(TSaveFailure::NoRoom, file.errorString());
    return true;
}

// FThread is the last member, so the mutex, the condition variable and the job slot exist before
// run() starts using them; a member that run() needs must be declared above it.
TStateWriter::TStateWriter(TStateStore store, QObject* parent)
    : QObject(parent)
    , FStore(std::move(store))
    , FThread([this] { run(); })
{
}

// The flag is set under the mutex so that the thread cannot miss it between testing its condition
// and going to sleep. The join waits for a write in progress, since run() uses members of this
// object.
TStateWriter::~TStateWriter()
{
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FStop = true;
    }
    FWake.notify_one();
    FThread.join();
}

// Call it on the object's own thread, where FDone is read and cleared without a lock. `done` must
// not be empty, as busy() tells a write in flight by it.
void TStateWriter::write(QByteArray bytes, TDone done)
{
    Q_ASSERT(!busy());
    FDone = std::move(done);
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FJob = std::move(bytes);
    }
    FWake.notify_one();
}

void TStateWriter::run()
{
    // The lock is held just to take the job, not during the disk write, so write() does not make
    // the event loop wait for the disk.
    for (;;) {
        QByteArray bytes;
        {
            std::unique_lock<std::mutex> lock(FMutex);
            FWake.wait(lock, [this] { return FJob || FStop; });
            // A job handed over before the stop is still written: a board
            // that quits keeps what it last took.
            if (!FJob)
                return;
            bytes = std::move(*FJob);
            // Moving the bytes out leaves the optional engaged; without the reset the next turn
            // would find a job again and write what is left of the moved bytes over the file.
            FJob.reset();
        }
        TSaveFailure failure;
        const bool ok = FStore.saveBytes(bytes, &failure);
        // Queued to this object's thread; dropped with the object if it
        // is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, ok, failure] {
                // FDone is emptied before the call, so busy() is already false inside `done`,
                // which may call write() with the newest state.
                const TDone done = std::exchange(FDone, nullptr);
                if (done)
                    done(ok, failure);
            },
            Qt::QueuedConnection);
    }
}
