#include "boardstate.h"

#include "jsonfields_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

using namespace Panneau;

namespace BoardState {

QByteArray Write(const TBoardState& state)
{
    QJsonObject playlists;
    for (auto it = state.Playlists.begin(); it != state.Playlists.end(); ++it) {
        QJsonArray messages;
        for (const TStoredMessage& stored : it.value()) {
            QJsonObject entry { { QStringLiteral("message"), BoardMessage::Write(stored.Message) } };
            if (stored.Expires > 0)
                entry.insert(QStringLiteral("expires"), stored.Expires);
            messages.append(entry);
        }
        playlists.insert(it.key(), messages);
    }
    const QJsonObject root {
        { QStringLiteral("version"), 1 },
        { QStringLiteral("nextId"), state.NextId },
        { QStringLiteral("look"), BoardLook::Write(state.Look) },
        { QStringLiteral("playlists"), playlists },
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

TBoardRead<TBoardState> Read(const QByteArray& bytes, const TBoardAssets& assets, QStringList* dropped)
{
    const TBoardRead<QJsonValue> document = BoardJson::ParseDocument(bytes);
    if (!document.Ok())
        return document.Error();
    if (!document.Value().isObject())
        return TBoardError { QString(), QStringLiteral("a state file is a JSON object") };
    TJsonFields fields(document.Value().toObject(), QString());
    TBoardState state;
    int version = 0;
    fields.Int(QStringLiteral("version"), 1, 1, version);
    fields.Int64(QStringLiteral("nextId"), 1, qint64(1) << 50, state.NextId);
    const QJsonValue look = fields.Take(QStringLiteral("look"));
    if (!fields.Failed() && !look.isUndefined()) {
        const TBoardRead<TBoardLook> read = BoardLook::Read(look, QStringLiteral("look"));
        if (!read.Ok())
            return read.Error();
        state.Look = read.Value();
    }
    const QJsonValue playlists = fields.Take(QStringLiteral("playlists"));
    if (!fields.Failed() && !playlists.isObject())
        fields.Fail(QStringLiteral("playlists"), QStringLiteral("must be an object"));
    if (const auto error = fields.Finish())
        return *error;
    const QJsonObject zones = playlists.toObject();
    for (auto it = zones.begin(); it != zones.end(); ++it) {
        const QString path = QStringLiteral("playlists.") + it.key();
        if (!it.value().isArray())
            return TBoardError { path, QStringLiteral("must be an array") };
        QList<TStoredMessage>& list = state.Playlists[it.key()];
        const QJsonArray entries = it.value().toArray();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString itemPath = path + QStringLiteral("[%1]").arg(i);
            const QJsonObject entry = entries[i].toObject();
            const TBoardRead<TBoardMessage> message =
                BoardMessage::Read(entry.value(QStringLiteral("message")), assets, itemPath + QStringLiteral(".message"));
            if (!message.Ok() || message.Value().Id.isEmpty()) {
                if (dropped)
                    dropped->append(itemPath + QStringLiteral(": ") + message.Error().Message);
                continue;
            }
            list.append(TStoredMessage { message.Value(), qint64(entry.value(QStringLiteral("expires")).toDouble()) });
        }
    }
    return state;
}

}

TBoardState TStateStore::Load(const TBoardAssets& assets, QString* report) const
{
    QFile file(FPath);
    if (!file.exists())
        return TBoardState();
    QString reason;
    if (file.open(QIODevice::ReadOnly)) {
        QStringList dropped;
        const TBoardRead<TBoardState> read = BoardState::Read(file.readAll(), assets, &dropped);
        if (read.Ok()) {
            if (!dropped.isEmpty() && report)
                *report = QStringLiteral("%1: left out messages that no longer read: %2").arg(FPath, dropped.join(QStringLiteral("; ")));
            return read.Value();
        }
        reason = read.Error().Field.isEmpty() ? read.Error().Message : read.Error().Field + QStringLiteral(": ") + read.Error().Message;
        file.close();
    } else {
        reason = file.errorString();
    }
    const QString aside = FPath + QStringLiteral(".broken");
    QFile::remove(aside);
    const bool kept = QFile::rename(FPath, aside);
    if (report) {
        *report = kept ? QStringLiteral("%1 cannot be read (%2); kept as %3, starting empty").arg(FPath, reason, aside)
                       : QStringLiteral("%1 cannot be read (%2) nor moved aside; starting empty").arg(FPath, reason);
    }
    return TBoardState();
}

bool TStateStore::Save(const TBoardState& state, QString* error) const
{
    return SaveBytes(BoardState::Write(state), error);
}

bool TStateStore::SaveBytes(const QByteArray& bytes, QString* error) const
{
    QDir().mkpath(QFileInfo(FPath).absolutePath());
    QSaveFile file(FPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(FPath, file.errorString());
        return false;
    }
    return true;
}

TStateWriter::TStateWriter(TStateStore store, QObject* parent)
    : QObject(parent)
    , FStore(std::move(store))
    , FThread([this] { Run(); })
{
}

TStateWriter::~TStateWriter()
{
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FStop = true;
    }
    FWake.notify_one();
    FThread.join();
}

void TStateWriter::Write(QByteArray bytes, TDone done)
{
    Q_ASSERT(!Busy());
    FDone = std::move(done);
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FJob = std::move(bytes);
    }
    FWake.notify_one();
}

void TStateWriter::Run()
{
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
            FJob.reset();
        }
        QString error;
        const bool ok = FStore.SaveBytes(bytes, &error);
        // Queued to this object's thread; dropped with the object if it
        // is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, ok, error] {
                const TDone done = std::exchange(FDone, nullptr);
                if (done)
                    done(ok, error);
            },
            Qt::QueuedConnection);
    }
}
