#include "boardserver.h"

#include "board.h"
#include "boardview.h"
#include "gate.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QWebSocket>

using namespace Panneau;

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

const QByteArray LivePath = "/api/live";

void Send(QHttpServerResponder& responder, int status, const QJsonValue& body)
{
    if (body.isUndefined() || body.isNull()) {
        responder.write(Status(status));
        return;
    }
    const QJsonDocument document = body.isArray() ? QJsonDocument(body.toArray()) : QJsonDocument(body.toObject());
    responder.write(document, Status(status));
}

void SendError(QHttpServerResponder& responder, int status, const TBoardError& error,
               QHttpServerResponder::HeaderList headers = {})
{
    const QJsonObject body { { QStringLiteral("error"), error.Message }, { QStringLiteral("field"), error.Field } };
    responder.write(QJsonDocument(body), headers, Status(status));
}

void SendReply(QHttpServerResponder& responder, const TBoardReply& reply)
{
    if (reply.Ok())
        Send(responder, reply.Status, reply.Body);
    else
        SendError(responder, reply.Status, reply.Error);
}

}

TBoardServer::TBoardServer(TBoard& board, Options options, QObject* parent)
    : QAbstractHttpServer(parent)
    , FBoard(board)
    , FOptions(std::move(options))
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &TBoardServer::OnWebSocket);
    connect(&board, &TBoard::Event, this, &TBoardServer::Broadcast);
}

void TBoardServer::SetView(TBoardView* view)
{
    FView = view;
    connect(view, &TBoardView::Event, this, &TBoardServer::Broadcast);
}

TBoardServer::~TBoardServer()
{
    qDeleteAll(FLive);
}

quint16 TBoardServer::Listen(const QHostAddress& address, quint16 port)
{
    FGate = new TGate(MaxBody, LivePath, this);
    FGate->SetServer(this);
    if (!FGate->listen(address, port))
        return 0;
    bind(FGate);
    return FGate->serverPort();
}

void TBoardServer::Broadcast(const QJsonObject& event)
{
    const QString text = QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
    for (QWebSocket* socket : std::as_const(FLive))
        socket->sendTextMessage(text);
}

void TBoardServer::OnWebSocket()
{
    while (hasPendingWebSocketConnections()) {
        QWebSocket* socket = nextPendingWebSocketConnection().release();
        FLive.append(socket);
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            FLive.removeOne(socket);
            socket->deleteLater();
        });
        // The board as it is, so that a client starts from something.
        const QJsonObject hello { { QStringLiteral("event"), QStringLiteral("hello") },
                                  { QStringLiteral("board"), FBoard.BoardJson() } };
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(hello).toJson(QJsonDocument::Compact)));
    }
}

bool TBoardServer::Authorized(const QHttpServerRequest& request) const
{
    if (FOptions.Token.isEmpty())
        return true;
    const QByteArray header = request.value("Authorization");
    const QByteArray given = header.startsWith("Bearer ") ? header.mid(7).trimmed() : QByteArray();
    // Digests of equal length compared byte by byte to the end: the time
    // tells nothing of where a guess went wrong, nor of the token's length.
    const QByteArray a = QCryptographicHash::hash(given, QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(FOptions.Token, QCryptographicHash::Sha256);
    unsigned char difference = header.startsWith("Bearer ") ? 0 : 1;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool TBoardServer::WithinRate(const QHostAddress& client)
{
    if (FOptions.MaxWritesPerSecond <= 0)
        return true;
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (FWrites.size() > 4096) {
        // Forget the clients of earlier seconds rather than grow for ever.
        FWrites.removeIf([second](const auto& it) { return it.value().Second != second; });
    }
    Window& window = FWrites[client];
    if (window.Second != second)
        window = { second, 0 };
    return ++window.Count <= FOptions.MaxWritesPerSecond;
}

bool TBoardServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const QString path = request.url().path();
    // Qt 6.4 asks here first whether an upgrade is wanted, and hands the
    // socket over to the WebSocket server if the answer is yes and nothing
    // was written; the gate lets upgrades through on the live path only.
    if (path == QLatin1String(LivePath) && request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return true;
    QHttpServerResponder responder = makeResponder(request, socket);
    const QStringList parts = path.split(QLatin1Char('/'));
    const Method method = request.method();
    const bool write = method == Method::Post || method == Method::Put || method == Method::Delete;
    const auto notFound = [&] {
        SendError(responder, 404, { QString(), QStringLiteral("no such endpoint: %1").arg(path) });
    };
    const auto notAllowed = [&](const QByteArray& allow) {
        SendError(responder, 405, { QString(), QStringLiteral("%1 does not take this method").arg(path) },
                  { { "Allow", allow } });
    };
    if (parts.size() < 3 || !parts[0].isEmpty() || parts[1] != QLatin1String("api")) {
        notFound();
        return true;
    }
    if (write) {
        if (!WithinRate(request.remoteAddress())) {
            SendError(responder, 429, { QString(), QStringLiteral("more than %1 writes a second from this address")
                                                       .arg(FOptions.MaxWritesPerSecond) },
                      { { "Retry-After", "1" } });
            return true;
        }
        if (!Authorized(request)) {
            SendError(responder, 401, { QStringLiteral("Authorization"), QStringLiteral("a write needs \"Authorization: Bearer <token>\"") },
                      { { "WWW-Authenticate", "Bearer" } });
            return true;
        }
    }
    const QByteArray body = request.body();
    const TBoardAssets& assets = FBoard.File().Assets;
    const QString& what = parts[2];

    if (what == QLatin1String("board") && parts.size() == 3) {
        if (method != Method::Get)
            return notAllowed("GET"), true;
        Send(responder, 200, FBoard.BoardJson());
    } else if (what == QLatin1String("screen.png") && parts.size() == 3) {
        if (method != Method::Get)
            return notAllowed("GET"), true;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (FView)
            FView->Screen().save(&buffer, "PNG");
        responder.write(png, "image/png");
    } else if (what == QLatin1String("live") && parts.size() == 3) {
        SendError(responder, 400, { QString(), QStringLiteral("/api/live is a WebSocket: connect with an upgrade") });
    } else if (what == QLatin1String("notify") && parts.size() == 3) {
        if (method != Method::Post)
            return notAllowed("POST"), true;
        const TBoardRead<TBoardNotify> notify = BoardMessage::ReadNotify(body, assets);
        if (!notify.Ok())
            return SendError(responder, 400, notify.Error()), true;
        SendReply(responder, FBoard.Notify(notify.Value()));
    } else if (what == QLatin1String("look") && parts.size() == 3) {
        if (method != Method::Put)
            return notAllowed("PUT"), true;
        const TBoardRead<TBoardLook> look = BoardLook::Read(body);
        if (!look.Ok())
            return SendError(responder, 400, look.Error()), true;
        SendReply(responder, FBoard.SetLook(look.Value()));
    } else if (what == QLatin1String("zones") && parts.size() >= 4) {
        const QString& zone = parts[3];
        const int index = FBoard.ZoneIndex(zone);
        if (index < 0)
            return SendError(responder, 404, { QStringLiteral("zone"), QStringLiteral("no zone is named \"%1\" or has that index").arg(zone) }), true;
        if (parts.size() == 4) {
            if (method != Method::Get)
                return notAllowed("GET"), true;
            Send(responder, 200, FBoard.ZoneJson(index, (FView ? FView->Showing(index) : QString())));
        } else if (parts[4] == QLatin1String("messages") && parts.size() == 5) {
            if (method == Method::Post) {
                const TBoardRead<TBoardMessage> message = BoardMessage::Read(body, assets);
                if (!message.Ok())
                    return SendError(responder, 400, message.Error()), true;
                SendReply(responder, FBoard.Add(zone, message.Value()));
            } else if (method == Method::Put) {
                const TBoardRead<QList<TBoardMessage>> messages = BoardMessage::ReadList(body, assets);
                if (!messages.Ok())
                    return SendError(responder, 400, messages.Error()), true;
                SendReply(responder, FBoard.Set(zone, messages.Value()));
            } else if (method == Method::Delete) {
                SendReply(responder, FBoard.Clear(zone));
            } else if (method == Method::Get) {
                Send(responder, 200, FBoard.ZoneJson(index, (FView ? FView->Showing(index) : QString())).value(QStringLiteral("messages")));
            } else {
                notAllowed("GET, POST, PUT, DELETE");
            }
        } else if (parts[4] == QLatin1String("messages") && parts.size() == 6) {
            if (method != Method::Delete)
                return notAllowed("DELETE"), true;
            SendReply(responder, FBoard.Remove(zone, parts[5]));
        } else {
            notFound();
        }
    } else {
        notFound();
    }
    return true;
}

void TBoardServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    SendError(responder, 404, { QString(), QStringLiteral("no such endpoint") });
}
