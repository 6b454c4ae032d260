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
#include <QPointer>
#include <QTcpSocket>
#include <QWebSocket>

using namespace Panneau;

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

const QByteArray LivePath = "/api/live";

using TWrite = TBoardServer::TWrite;

TWrite Json(int status, const QJsonValue& body)
{
    return [status, body](QHttpServerResponder& responder) {
        if (body.isUndefined() || body.isNull()) {
            responder.write(Status(status));
            return;
        }
        const QJsonDocument document = body.isArray() ? QJsonDocument(body.toArray()) : QJsonDocument(body.toObject());
        responder.write(document, Status(status));
    };
}

TWrite Error(int status, const TBoardError& error, const QByteArray& header = QByteArray(), const QByteArray& value = QByteArray())
{
    const QJsonDocument body(QJsonObject { { QStringLiteral("error"), error.Message }, { QStringLiteral("field"), error.Field } });
    return [status, body, header, value](QHttpServerResponder& responder) {
        if (header.isEmpty())
            responder.write(body, Status(status));
        else
            responder.write(body, { { header, value } }, Status(status));
    };
}

TWrite Reply(const TBoardReply& reply)
{
    return reply.Ok() ? Json(reply.Status, reply.Body) : Error(reply.Status, reply.Error);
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

bool TBoardServer::Authorized(const TRequest& request) const
{
    if (FOptions.Token.isEmpty())
        return true;
    const QByteArray& header = request.Authorization;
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
    TRequest copy { path, request.method(), request.body(), request.value("Authorization"), request.remoteAddress() };
    const std::shared_ptr<TTurn> turn = Queue(request, socket);
    if (FConnections.value(socket).Turns.size() > 1)
        turn->Waiting = std::move(copy);
    else
        Start(turn, copy);
    return true;
}

void TBoardServer::Start(const std::shared_ptr<TTurn>& turn, const TRequest& request)
{
    QPointer<TBoardServer> self(this);
    const auto answer = [self, turn](TWrite write) {
        if (self)
            self->Answer(turn, std::move(write));
    };
    const auto reply = [answer](const TBoardReply& r) { answer(Reply(r)); };
    Route(request, answer, reply);
}

void TBoardServer::Route(const TRequest& request, const std::function<void(TWrite)>& answer, const TBoardDone& reply)
{
    const QString& path = request.Path;
    const QStringList parts = path.split(QLatin1Char('/'));
    const Method method = request.Method;
    const bool write = method == Method::Post || method == Method::Put || method == Method::Delete;
    const auto notFound = [&] { answer(Error(404, { QString(), QStringLiteral("no such endpoint: %1").arg(path) })); };
    const auto notAllowed = [&](const QByteArray& allow) {
        answer(Error(405, { QString(), QStringLiteral("%1 does not take this method").arg(path) }, "Allow", allow));
    };
    if (parts.size() < 3 || !parts[0].isEmpty() || parts[1] != QLatin1String("api"))
        return notFound();
    if (write) {
        if (!WithinRate(request.Client)) {
            return answer(Error(429, { QString(), QStringLiteral("more than %1 writes a second from this address").arg(FOptions.MaxWritesPerSecond) },
                                "Retry-After", "1"));
        }
        if (!Authorized(request)) {
            return answer(Error(401, { QStringLiteral("Authorization"), QStringLiteral("a write needs \"Authorization: Bearer <token>\"") },
                                "WWW-Authenticate", "Bearer"));
        }
    }
    const QByteArray& body = request.Body;
    const TBoardAssets& assets = FBoard.File().Assets;
    const QString& what = parts[2];

    if (what == QLatin1String("board") && parts.size() == 3) {
        if (method != Method::Get)
            return notAllowed("GET");
        answer(Json(200, FBoard.BoardJson()));
    } else if (what == QLatin1String("screen.png") && parts.size() == 3) {
        if (method != Method::Get)
            return notAllowed("GET");
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (FView)
            FView->Screen().save(&buffer, "PNG");
        answer([png](QHttpServerResponder& responder) { responder.write(png, "image/png"); });
    } else if (what == QLatin1String("live") && parts.size() == 3) {
        answer(Error(400, { QString(), QStringLiteral("/api/live is a WebSocket: connect with an upgrade") }));
    } else if (what == QLatin1String("notify") && parts.size() == 3) {
        if (method != Method::Post)
            return notAllowed("POST");
        const TBoardRead<TBoardNotify> notify = BoardMessage::ReadNotify(body, assets);
        if (!notify.Ok())
            return answer(Error(400, notify.Error()));
        FBoard.Notify(notify.Value(), reply);
    } else if (what == QLatin1String("look") && parts.size() == 3) {
        if (method != Method::Put)
            return notAllowed("PUT");
        const TBoardRead<TBoardLook> look = BoardLook::Read(body);
        if (!look.Ok())
            return answer(Error(400, look.Error()));
        FBoard.SetLook(look.Value(), reply);
    } else if (what == QLatin1String("outputs") && parts.size() == 3) {
        if (method != Method::Put)
            return notAllowed("PUT");
        answer(Reply(FBoard.ChangeOutputs(body)));
    } else if (what == QLatin1String("zones") && parts.size() >= 4) {
        const QString& zone = parts[3];
        const int index = FBoard.ZoneIndex(zone);
        if (index < 0)
            return answer(Error(404, { QStringLiteral("zone"), QStringLiteral("no zone is named \"%1\" or has that index").arg(zone) }));
        if (parts.size() == 4) {
            if (method != Method::Get)
                return notAllowed("GET");
            answer(Json(200, FBoard.ZoneJson(index, (FView ? FView->Showing(index) : QString()))));
        } else if (parts[4] == QLatin1String("messages") && parts.size() == 5) {
            if (method == Method::Post) {
                const TBoardRead<TBoardMessage> message = BoardMessage::Read(body, assets);
                if (!message.Ok())
                    return answer(Error(400, message.Error()));
                FBoard.Add(zone, message.Value(), reply);
            } else if (method == Method::Put) {
                const TBoardRead<QList<TBoardMessage>> messages = BoardMessage::ReadList(body, assets);
                if (!messages.Ok())
                    return answer(Error(400, messages.Error()));
                FBoard.Set(zone, messages.Value(), reply);
            } else if (method == Method::Delete) {
                FBoard.Clear(zone, reply);
            } else if (method == Method::Get) {
                answer(Json(200, FBoard.ZoneJson(index, (FView ? FView->Showing(index) : QString())).value(QStringLiteral("messages"))));
            } else {
                notAllowed("GET, POST, PUT, DELETE");
            }
        } else if (parts[4] == QLatin1String("messages") && parts.size() == 6) {
            if (method != Method::Delete)
                return notAllowed("DELETE");
            FBoard.Remove(zone, parts[5], reply);
        } else {
            notFound();
        }
    } else {
        notFound();
    }
}

std::shared_ptr<TBoardServer::TTurn> TBoardServer::Queue(const QHttpServerRequest& request, QTcpSocket* socket)
{
    auto turn = std::make_shared<TTurn>();
    turn->Socket = socket;
    turn->Responder.emplace(makeResponder(request, socket));
    if (!FConnections.contains(socket)) {
        // Qt deletes a connection's socket soon after it closes; answers
        // still waiting for it are dropped then.
        connect(socket, &QObject::destroyed, this, [this, socket] { FConnections.remove(socket); });
    }
    FConnections[socket].Turns.append(turn);
    return turn;
}

void TBoardServer::Answer(const std::shared_ptr<TTurn>& turn, TWrite write)
{
    turn->Write = std::move(write);
    if (turn->Socket)
        Flush(turn->Socket.data());
}

void TBoardServer::Flush(QTcpSocket* socket)
{
    // HTTP/1.1 answers a connection's requests in their order: a quick
    // answer waits behind a change that waits for the disk.
    const auto connection = [this, socket] {
        const auto it = FConnections.find(socket);
        return it == FConnections.end() ? nullptr : &it.value();
    };
    if (!connection() || connection()->Flushing)
        return; // the loop below, further up, takes this answer
    connection()->Flushing = true;
    while (TConnection* c = connection()) {
        if (c->Turns.isEmpty()) {
            c->Flushing = false;
            return;
        }
        const std::shared_ptr<TTurn> first = c->Turns.first();
        if (first->Write) {
            c->Turns.removeFirst();
            if (first->Socket && first->Socket->state() == QAbstractSocket::ConnectedState)
                first->Write(*first->Responder);
        } else if (first->Waiting) {
            const TRequest request = std::move(*first->Waiting);
            first->Waiting.reset();
            Start(first, request);
        } else {
            c->Flushing = false;
            return; // waiting for the disk
        }
    }
}

void TBoardServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const std::shared_ptr<TTurn> turn = Queue(request, socket);
    Answer(turn, Error(404, { QString(), QStringLiteral("no such endpoint") }));
}
