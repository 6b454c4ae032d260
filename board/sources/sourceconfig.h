#pragma once

#include "boardread.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// A text that the board fetches itself, as its board file sets it up:
// a URL polled every so many seconds, read as JSON (the value a JSON
// pointer reaches) or as a feed (its first titles), and shown through a
// format. After `staleAfterSeconds` without a good answer the last value
// is stale: shown as `staleText`, or as it is in the value `staleValue`
// (a value the board's look gives a dim colour), or else as the format
// with "--" in it.
struct TSourceConfig
{
    enum class Kind { Json, Feed };

    QString name;
    QUrl url;
    int intervalSeconds { 60 };
    Kind kind { Kind::Json };
    // Json: the pointer's tokens, and how many decimals a number shows
    // (-1: as it came).
    QStringList pointer;
    int decimals { -1 };
    // Feed: how many titles, and what goes between them.
    int titles { 1 };
    QString separator { QStringLiteral(" +++ ") };
    // "{}" is the value.
    QString format { QStringLiteral("{}") };
    int staleAfterSeconds { 0 };
    QString staleText;
    int staleValue { 0 };
};

namespace SourceConfig {
constexpr int maxSources = 16;
constexpr int minIntervalSeconds = 10;
constexpr int maxIntervalSeconds = 7 * 24 * 3600;
constexpr int maxFormatLength = 256;
constexpr int maxUrlLength = 2048;

// The board file's "sources": an object of name: source, names as
// message ids.
TBoardRead<QList<TSourceConfig>> read(const QJsonValue& value);

// What a source gives: the value that its answer holds, as text; an
// error when the answer is not what it reads (not JSON, no value at the
// pointer, not a feed, no title).
TBoardRead<QString> valueOf(const TSourceConfig& source, const QByteArray& answer);

// What a message of the source shows: the value through the format, or
// as stale (above); with no value yet, as stale.
QString shown(const TSourceConfig& source, const QString& value, bool hasValue, bool stale);
}
