/*
 * Judges each request's head on the socket before the HTTP server behind it takes the bytes. TGate
 * makes the socket and ties a TWatch to it, which peeks at every arrival, keeps its place between
 * heads and bodies, and decides by what Gate::ParseHead finds. Bytes of an accepted request stay
 * in the socket for the server. A refused one is answered here, the server is cut off from the
 * socket, and what still comes is dropped until the socket is aborted.
 */
#include "gate.h"

#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace {

constexpr qsizetype MaxHead = 16 * 1024;

// Follows one connection's bytes as they arrive: heads, then bodies of
// their announced length, request after request. It sees each byte once:
// its handler runs before the server's, which reads all there is.
class TWatch : public QObject
{
public:
    TWatch(QTcpSocket* socket, qint64 maxBody, QByteArray livePath, QPointer<QObject> server)
        : QObject(socket)
        , FSocket(socket)
        , FMaxBody(maxBody)
        , FLivePath(std::move(livePath))
        , FServer(std::move(server))
    {
    }

    void OnReadyRead()
    {
        // After an accepted upgrade the bytes are WebSocket frames, which must not be read as
        // heads.
        if (FState == State::Through)
            return;
        if (FState == State::Draining) {
            // The server no longer empties the socket, so the watch does, up to 1 MiB in all.
            FDrained += FSocket->readAll().size();
            if (FDrained > 1024 * 1024)
                FSocket->abort();
            return;
        }
        // Peeking leaves the bytes for the server, whose handler runs next and empties the socket,
        // so the next peek starts at new bytes.
        const QByteArray bytes = FSocket->peek(FSocket->bytesAvailable());
        qsizetype pos = 0;
        while (pos < bytes.size() && FState != State::Draining && FState != State::Through) {
            if (FState == State::Body) {
                // With 30 of 100 body bytes here, 70 stay in FBodyLeft and the state holds until a
                // later arrival brings them; what follows is the next head.
                const qint64 take = std::min<qint64>(FBodyLeft, bytes.size() - pos);
                FBodyLeft -= take;
                pos += qsizetype(take);
                if (FBodyLeft == 0)
                    FState = State::Head;
                continue;
            }
            FHead += bytes.mid(pos);
            // A blank line before a request is allowed (RFC 9112, 2.2).
            while (FHead.startsWith("\r\n"))
                FHead.remove(0, 2);
            const qsizetype end = FHead.indexOf("\r\n\r\n");
            if (end < 0) {
                // Without this bound a head that never ends would grow FHead for as long as the
                // client sends.
                if (FHead.size() > MaxHead)
                    Refuse(431, "Request Header Fields Too Large", "the request's head is over 16 KiB");
                break;
            }
            const qsizetype headLength = end + 4;
            // What lies past the head is the tail of this arrival, so pos is counted from its end:
            // 50 bytes kept, 120 new and a head of 150 leave 20, and pos is 100.
            pos = bytes.size() - (FHead.size() - headLength);
            const std::optional<TRequestHead> head = Gate::ParseHead(FHead.left(headLength));
            FHead.clear();
            if (!head) {
                Refuse(400, "Bad Request", "the request's head does not parse");
            } else if (head->Upgrade) {
                if (head->Path == FLivePath && head->Method == "GET")
                    FState = State::Through;
                else
                    Refuse(404, "Not Found", "WebSocket upgrades are taken on " + FLivePath + " only");
            } else if (head->Chunked) {
                Refuse(411, "Length Required", "send the body with a Content-Length");
            } else if (head->ContentLength == -2) {
                Refuse(400, "Bad Request", "the Content-Length is not a number");
            } else if (head->ContentLength > FMaxBody) {
                Refuse(413, "Payload Too Large", "the body is over " + QByteArray::number(FMaxBody / 1024) + " KiB");
            } else if (head->ContentLength > 0) {
                // A length of 0 or none leaves the state at Head, so the next byte begins a new
                // request.
                FBodyLeft = head->ContentLength;
                FState = State::Body;
            }
        }
    }

private:
    enum class State { Head, Body, Through, Draining };

    void Refuse(int status, const char* reason, const QByteArray& message)
    {
        // The server reads nothing more from this connection.
        if (FServer)
            QObject::disconnect(FSocket, &QTcpSocket::readyRead, FServer, nullptr);
        // This state also ends the loop in OnReadyRead, so nothing behind a refused head is
        // parsed.
        FState = State::Draining;
        // The message goes in unescaped, so it must hold no quotes or backslashes.
        const QByteArray body = "{\"error\":\"" + message + "\",\"field\":\"\"}";
        FSocket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n"
                       "Content-Type: application/json\r\nConnection: close\r\n"
                       "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        FSocket->flush();
        // The refused bytes were only peeked at and are still in the socket.
        FDrained += FSocket->readAll().size();
        // The socket is the timer's context, so nothing fires if it is deleted first.
        QTimer::singleShot(2000, FSocket, [socket = FSocket] { socket->abort(); });
        connect(FSocket, &QTcpSocket::disconnected, FSocket, &QObject::deleteLater);
    }

    QTcpSocket* FSocket;
    qint64 FMaxBody;
    QByteArray FLivePath;
    QPointer<QObject> FServer;
    State FState { State::Head };
    QByteArray FHead;
    qint64 FBodyLeft { 0 };
    qint64 FDrained { 0 };
};

}

namespace Gate {

std::optional<TRequestHead> ParseHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    if (request.size() != 3 || !request[2].startsWith("HTTP/1."))
        return std::nullopt;
    TRequestHead parsed;
    parsed.Method = request[0];
    // The query is cut off: "/api/live?x=1" gives "/api/live".
    parsed.Path = request[1].left(request[1].indexOf('?') < 0 ? request[1].size() : request[1].indexOf('?'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            const qint64 length = value.toLongLong(&ok);
            // Two lengths that differ are a smuggling attempt: refuse.
            const qint64 previous = parsed.ContentLength;
            parsed.ContentLength = ok && length >= 0 ? length : -2;
            // Lengths 5 and then 7 give -2, which the watch answers 400; 5 twice stays 5.
            if (previous >= 0 && previous != parsed.ContentLength)
                parsed.ContentLength = -2;
        } else if (name == "transfer-encoding") {
            // Whatever the coding is, the body's length is not announced, so the value is not
            // looked at.
            parsed.Chunked = true;
        } else if (name == "upgrade") {
            parsed.Upgrade = true;
        }
    }
    return parsed;
}

}

TGate::TGate(qint64 maxBody, QByteArray livePath, QObject* parent)
    : QTcpServer(parent)
    , FMaxBody(maxBody)
    , FLivePath(std::move(livePath))
{
}

void TGate::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Connected before the server takes the socket, so that the watch
    // reads each arrival first.
    auto* watch = new TWatch(socket, FMaxBody, FLivePath, FServer);
    connect(socket, &QTcpSocket::readyRead, watch, &TWatch::OnReadyRead);
    // Queues the socket for whoever takes the server's pending connections.
    addPendingConnection(socket);
}
