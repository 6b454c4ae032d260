#pragma once

#include "sourceconfig.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QNetworkReply;

// The board's sources at work: each URL fetched at start and then every
// `intervalSeconds` through one QNetworkAccessManager, one request at a
// time per source, with the limits of outside input: no answer within
// `timeoutMs` (no byte moving) ends it, an answer is read as it comes and
// dropped past maxAnswerBytes, at most maxRedirects redirects and none
// from https to http. A value is kept until a good answer brings
// another: a failing source shows its last value, then as stale once it
// is older than its `staleAfterSeconds`. A source that fails is said
// once (errorOccurred, an event), and again only after it has answered
// well (an event too).
class TSources : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 maxAnswerBytes = 256 * 1024;
    static constexpr int maxRedirects = 3;

    struct Options
    {
        int timeoutMs { 10000 };
        // Certificates trusted beside the system's (PEM); empty: none.
        QString caFile;
        QByteArray userAgent { "panneau-board" };
    };
    TSources(QList<TSourceConfig> configs, Options options, QObject* parent = nullptr);
    ~TSources() override;

    // Reads the certificates and starts polling; false, with why, when
    // the certificates cannot be read.
    bool start(QString* error = nullptr);

    QStringList names() const;
    // The source's settings; null for no such source.
    const TSourceConfig* config(const QString& name) const
    {
        const int index = indexOf(name);
        return index < 0 ? nullptr : &FStates[index]->config;
    }
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    // What a message of the source shows now; empty for no such source.
    QString text(const QString& name) const;
    bool isStale(const QString& name) const;
    // The value a message of the source is shown in now instead of its
    // own, or 0 for its own.
    int shownValue(const QString& name) const;
    // Each source's state as GET /api/board tells it (never its URL,
    // which may hold a key).
    QJsonArray json() const;

    // The clock that values age by (tests set it).
    void setClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

signals:
    // What a message of the source shows changed: its value, or its
    // being stale.
    void textChanged(const QString& name);
    void staleChanged(const QString& name, bool stale);
    // "source NAME: why", once until the source answers well again.
    void errorOccurred(const QString& message);
    // What watchers are told: {"event": "source", "source", …}.
    void eventOccurred(const QJsonObject& event);

private:
    struct TState
    {
        TSourceConfig config;
        std::unique_ptr<QTimer> timer;
        QPointer<QNetworkReply> reply;
        QByteArray answer;
        // Why the reply in flight was ended by the board.
        QString abortReason;
        QString value;
        bool hasValue { false };
        QDateTime updated;
        QDateTime tried;
        bool stale { false };
        // The failure said, until a good answer.
        QString error;
    };

    int indexOf(const QString& name) const;
    void poll(int index);
    void readSome(int index);
    void finished(int index);
    void failed(int index, const QString& why);
    void succeeded(int index, const QString& value);
    void checkStale();

    std::vector<std::unique_ptr<TState>> FStates;
    Options FOptions;
    QNetworkAccessManager FNetwork;
    QSslConfiguration FSsl;
    QTimer FStaleTimer;
    std::function<QDateTime()> FClock { [] { return QDateTime::currentDateTime(); } };
};
