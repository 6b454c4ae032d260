#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// A whole request as the front hands it to the board: read, bounded and
// checked, and the same whatever framing carried its body.
struct TFrontRequest
{
    QByteArray Method;
    // The target's path, decoded, without the query.
    QByteArray Path;
    // The target's query as sent (percent-encoded), without its "?".
    QByteArray query;
    QByteArray Body;
    QByteArray Authorization;
    // What the board checks against its own names and origins, and the
    // body's type.
    QByteArray Host;
    QByteArray Origin;
    QByteArray ContentType;
    QByteArray Client;
    // A WebSocket handshake on the live path: answered 101 to take it,
    // or refused with any other status.
    bool Upgrade { false };
};

// What the board answers; the front adds the framing.
struct TFrontAnswer
{
    int Status { 200 };
    QByteArray ContentType;
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> Headers;
    // For an upgrade taken (101): the client must send the token as its
    // first message before it is told anything.
    bool TokenFirst { false };
};
