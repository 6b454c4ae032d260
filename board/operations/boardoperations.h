#pragma once

#include "board.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class TBoardView;

// What one request or one MQTT message asks of an operation: the names
// its path or topic gave ({zone}, {id}), its body or payload, and the
// query of an HTTP request.
struct TOperationCall
{
    QHash<QString, QString> arguments;
    QByteArray body;
    QByteArray query;
};

// What an operation answers: the board's reply, or bytes of their own
// type (a picture) when `contentType` is set.
struct TOperationResult
{
    TBoardReply reply;
    QByteArray contentType;
    QByteArray bytes;
};
using TOperationDone = std::function<void(const TOperationResult&)>;

// What an operation works on.
struct TOperationContext
{
    TBoard& board;
    // The screen, for the picture and for what the zones show; may be null.
    TBoardView* view;
};

// One thing a client may ask of the board, with the ways it is asked:
// the HTTP method and path pattern, and the MQTT topic under
// panneau/<name or group>/ (empty: not over MQTT). A pattern's
// "{name}" parts match one segment each and reach the handler by name.
struct TBoardOperation
{
    const char* name;
    QByteArray method;
    QString path;
    QString topic;
    std::function<void(const TOperationContext&, const TOperationCall&, const TOperationDone&)> handler;
};

namespace BoardOperations {
// Every operation of the board, in the order docs/board.md lists them.
const QList<TBoardOperation>& all();
// Whether `path` (or a topic) fits `pattern`, segment by segment, with
// what the pattern's "{name}" parts matched in `arguments`.
bool matches(const QString& pattern, const QString& path, QHash<QString, QString>* arguments = nullptr);
// The operations whose path pattern fits `path`, whatever their method.
QList<const TBoardOperation*> forPath(const QString& path);
// The operation of an MQTT topic (after panneau/<name or group>/), or null.
const TBoardOperation* forTopic(const QString& topic, QHash<QString, QString>* arguments);
}
