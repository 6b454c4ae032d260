#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// A whole request as the front hands it to the board: read, bounded and
// checked, and the same whatever framing carried its body.
struct TFrontRequest
{
    QByteArray method;
    // The target's path, decoded, without the query.
    QByteArray path;
    // The target's query as sent (percent-encoded), without its "?".
    QByteArray query;
    QByteArray body;
    QByteArray authorization;
    // What the board checks against its own names and origins, and the
    // body's type.
    QByteArray host;
    QByteArray origin;
    QByteArray contentType;
    QByteArray client;
    // A WebSocket handshake on the live path: answered 101 to take it,
    // or refused with any other status.
    bool upgrade { false };
};

// What the board answers; the front adds the framing.
struct TFrontAnswer
{
    int status { 200 };
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // For an upgrade taken (101): the client must send the token as its
    // first message before it is told anything.
    bool tokenFirst { false };
};
