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
    QByteArray Body;
    QByteArray Authorization;
    QByteArray Client;
};

// What the board answers; the front adds the framing.
struct TFrontAnswer
{
    int Status { 200 };
    QByteArray ContentType;
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> Headers;
};
