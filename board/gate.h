#pragma once

#include <QByteArray>
#include <optional>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

// What a request's head says before its body, as the gate reads it.
struct TRequestHead
{
    QByteArray Method;
    QByteArray Path;
    // -1: no Content-Length; -2: one that is not a number.
    qint64 ContentLength { -1 };
    bool Chunked { false };
    bool Upgrade { false };
};

namespace Gate {
// The head up to its blank line (that line included), or nothing when it
// does not parse.
std::optional<TRequestHead> ParseHead(const QByteArray& head);
}

// The listening socket in front of Qt HttpServer, which reads any body
// into memory and takes a WebSocket upgrade on any path (in Qt 6.4). The
// gate reads each request's head on the wire before the server does:
// a body announced over the limit is answered 413 at once, before it is
// sent; a body without a length (chunked) 411; an upgrade elsewhere than
// on the live path 404; a head over 16 KiB 431. Then it closes the
// connection, having read and dropped what the client still sends for a
// moment, so that the client reads the answer rather than a reset.
class TGate : public QTcpServer
{
    Q_OBJECT
public:
    TGate(qint64 maxBody, QByteArray livePath, QObject* parent = nullptr);
    // The server whose reading the gate stops on a connection it refuses.
    void SetServer(QObject* server) { FServer = server; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    qint64 FMaxBody;
    QByteArray FLivePath;
    QPointer<QObject> FServer;
};
