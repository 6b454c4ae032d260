#include "boardserver.h"

#include "board.h"
#include "boardview.h"
#include "page/framefeed.h"
#include "page/pagefiles.h"
#include "page/pageoptions.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QPointer>

using namespace Panneau;

namespace {

TFrontAnswer Json(int status, const QJsonValue& body)
{
    if (body.isUndefined() || body.isNull())
        return { status, QByteArray(), QByteArray(), {} };
    const QJsonDocument document = body.isArray() ? QJsonDocument(body.toArray()) : QJsonDocument(body.toObject());
    return { status, "application/json", document.toJson(QJsonDocument::Compact), {} };
}

TFrontAnswer Error(int status, const TBoardError& error, const QByteArray& header = QByteArray(), const QByteArray& value = QByteArray())
{
    const QJsonDocument body(QJsonObject { { QStringLiteral("error"), error.Message }, { QStringLiteral("field"), error.Field } });
    TFrontAnswer answer { status, "application/json", body.toJson(QJsonDocument::Compact), {} };
    if (!header.isEmpty())
        answer.Headers.append({ header, value });
    return answer;
}

TFrontAnswer Reply(const TBoardReply& reply)
{
    return reply.Ok() ? Json(reply.Status, reply.Body) : Error(reply.Status, reply.Error);
}

QByteArray Compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}

TBoardServer::TBoardServer(TBoard& board, Options options, QObject* parent)
    : QObject(parent)
    , FBoard(board)
    , FOptions(std::move(options))
{
    connect(&board, &TBoard::Event, this, &TBoardServer::Broadcast);
}

TBoardServer::~TBoardServer() = default;

void TBoardServer::SetView(TBoardView* view)
{
    FView = view;
    connect(view, &TBoardView::Event, this, &TBoardServer::Broadcast);
    TFrameFeed::TSink sink;
    sink.clients = [this] { return FFront ? FFront->FrameClients() : 0; };
    sink.asks = [this] { return FFront ? FFront->FrameAsks() : 0; };
    sink.send = [this](const QByteArray& frame) {
        if (FFront)
            FFront->BroadcastFrame(frame);
    };
    FFrames = std::make_unique<TFrameFeed>(view->State(), std::move(sink));
}

quint16 TBoardServer::Listen(const QHostAddress& address, quint16 port, QString* error)
{
    QPointer<TBoardServer> self(this);
    TFront::THandlers handlers;
    handlers.Request = [self](quint64 connection, const TFrontRequest& request) {
        if (!self)
            return;
        self->Handle(request, [self, connection](const TFrontAnswer& answer) {
            if (self && self->FFront)
                self->FFront->Answer(connection, answer);
        });
    };
    handlers.Live = [self](quint64 live) {
        if (self)
            self->OnLive(live);
    };
    handlers.LiveToken = [self](quint64 live, const QByteArray& message) {
        if (self)
            self->OnLiveToken(live, message);
    };
    FFront = std::make_unique<TFront>(FOptions.Front, this, std::move(handlers));
    const quint16 bound = FFront->Listen(address, port, error);
    if (bound != 0)
        FHosts.emplace(address, bound, FOptions.HostNames, QNetworkInterface::allAddresses());
    return bound;
}

void TBoardServer::Broadcast(const QJsonObject& event)
{
    if (FFront)
        FFront->Broadcast(Compact(event));
}

void TBoardServer::OnLive(quint64 live)
{
    // The board as it is, so that a client starts from something.
    const QJsonObject hello { { QStringLiteral("event"), QStringLiteral("hello") }, { QStringLiteral("board"), FBoard.BoardJson() } };
    FFront->Join(live, Compact(hello));
}

void TBoardServer::OnLiveToken(quint64 live, const QByteArray& message)
{
    const QJsonValue token = QJsonDocument::fromJson(message).object().value(QStringLiteral("token"));
    if (token.isString() && Authorized("Bearer " + token.toString().toUtf8()))
        OnLive(live);
    else
        FFront->Reject(live);
}

TFrontAnswer TBoardServer::Upgrade(const TFrontRequest& request) const
{
    TFrontAnswer taken { 101, QByteArray(), QByteArray(), {} };
    if (FOptions.Token.isEmpty())
        return taken;
    if (request.Authorization.isEmpty()) {
        taken.TokenFirst = true;
        return taken;
    }
    if (!Authorized(request.Authorization))
        return Error(401, { QStringLiteral("Authorization"), QStringLiteral("the live events need \"Authorization: Bearer <token>\"") },
                     "WWW-Authenticate", "Bearer");
    return taken;
}

bool TBoardServer::Authorized(const QByteArray& authorization) const
{
    if (FOptions.Token.isEmpty())
        return true;
    const std::optional<QByteArray> given = RequestPolicy::BearerToken(authorization);
    // Digests of equal length compared byte by byte to the end: the time
    // tells nothing of where a guess went wrong, nor of the token's length.
    const QByteArray a = QCryptographicHash::hash(given.value_or(QByteArray()), QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(FOptions.Token, QCryptographicHash::Sha256);
    unsigned char difference = given ? 0 : 1;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool TBoardServer::WithinRate(const QByteArray& client)
{
    if (FOptions.MaxWritesPerSecond <= 0)
        return true;
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (FWrites.size() > 4096) {
        // Forget the clients of earlier seconds rather than grow for ever.
        FWrites.removeIf([second](const auto& it) { return it.value().Second != second; });
    }
    Window& window = FWrites[RequestPolicy::RateKey(QHostAddress(QString::fromLatin1(client))).toString().toLatin1()];
    if (window.Second != second)
        window = { second, 0 };
    return ++window.Count <= FOptions.MaxWritesPerSecond;
}

void TBoardServer::Handle(const TFrontRequest& request, const TAnswer& answer)
{
    const TBoardDone reply = [answer](const TBoardReply& r) { answer(Reply(r)); };
    const QString path = QString::fromUtf8(request.Path);
    const QStringList parts = path.split(QLatin1Char('/'));
    const QByteArray& method = request.Method;
    const bool write = method == "POST" || method == "PUT" || method == "DELETE";
    const auto notFound = [&] { answer(Error(404, { QString(), QStringLiteral("no such endpoint: %1").arg(path) })); };
    const auto notAllowed = [&](const QByteArray& allow) {
        answer(Error(405, { QString(), QStringLiteral("%1 does not take this method").arg(path) }, "Allow", allow));
    };
    // DNS rebinding: a page of another site under a name that leads here.
    if (!FHosts || !FHosts->HostAllowed(request.Host)) {
        return answer(Error(421, { QStringLiteral("Host"), QStringLiteral("\"%1\" is not a name of this board; give one with --host-name")
                                                               .arg(QString::fromLatin1(request.Host)) }));
    }
    if ((write || request.Upgrade) && !request.Origin.isEmpty() && !FHosts->OriginAllowed(request.Origin))
        return answer(Error(403, { QStringLiteral("Origin"), QStringLiteral("a page of another site may not change the board") }));
    if (request.Upgrade)
        return answer(Upgrade(request));
    if (std::optional<TFrontAnswer> page = PageFiles::answer(request))
        return answer(*page);
    if (parts.size() < 3 || !parts[0].isEmpty() || parts[1] != QLatin1String("api"))
        return notFound();
    if (!write && FOptions.Private && !Authorized(request.Authorization)) {
        return answer(Error(401, { QStringLiteral("Authorization"), QStringLiteral("this board is read with \"Authorization: Bearer <token>\"") },
                            "WWW-Authenticate", "Bearer"));
    }
    if (write) {
        if (!WithinRate(request.Client)) {
            return answer(Error(429, { QString(), QStringLiteral("more than %1 writes a second from this address").arg(FOptions.MaxWritesPerSecond) },
                                "Retry-After", "1"));
        }
        if (!Authorized(request.Authorization)) {
            return answer(Error(401, { QStringLiteral("Authorization"), QStringLiteral("a write needs \"Authorization: Bearer <token>\"") },
                                "WWW-Authenticate", "Bearer"));
        }
        // A page may send a form or text to any site without asking; only
        // JSON, which it may not, is taken.
        if (!request.Body.isEmpty() && !RequestPolicy::IsJson(request.ContentType))
            return answer(Error(415, { QStringLiteral("Content-Type"), QStringLiteral("a body is JSON, sent as \"Content-Type: application/json\"") }));
    }
    const QByteArray& body = request.Body;
    const TBoardAssets& assets = FBoard.File().Assets;
    const QString& what = parts[2];

    if (what == QLatin1String("board") && parts.size() == 3) {
        if (method != "GET")
            return notAllowed("GET");
        answer(Json(200, FBoard.BoardJson()));
    } else if (what == QLatin1String("options") && parts.size() == 3) {
        if (method != "GET")
            return notAllowed("GET");
        answer(Json(200, PageOptions::json(assets)));
    } else if (what == QLatin1String("screen.png") && parts.size() == 3) {
        if (method != "GET")
            return notAllowed("GET");
        TFrontAnswer png { 200, "image/png", QByteArray(), {} };
        QBuffer buffer(&png.Body);
        buffer.open(QIODevice::WriteOnly);
        if (FView)
            FView->Screen().save(&buffer, "PNG");
        answer(png);
    } else if (what == QLatin1String("live") && parts.size() == 3) {
        answer(Error(400, { QString(), QStringLiteral("/api/live is a WebSocket: connect with an upgrade") }));
    } else if (what == QLatin1String("notify") && parts.size() == 3) {
        if (method != "POST")
            return notAllowed("POST");
        const TBoardRead<TBoardNotify> notify = BoardMessage::ReadNotify(body, assets);
        if (!notify.Ok())
            return answer(Error(400, notify.Error()));
        FBoard.Notify(notify.Value(), reply);
    } else if (what == QLatin1String("look") && parts.size() == 3) {
        if (method != "PUT")
            return notAllowed("PUT");
        const TBoardRead<TBoardLook> look = BoardLook::Read(body);
        if (!look.Ok())
            return answer(Error(400, look.Error()));
        FBoard.SetLook(look.Value(), reply);
    } else if (what == QLatin1String("power") && parts.size() == 3) {
        if (method != "PUT")
            return notAllowed("PUT");
        const TBoardRead<bool> on = BoardPreset::readPower(body);
        if (!on.Ok())
            return answer(Error(400, on.Error()));
        FBoard.setPower(on.Value(), reply);
    } else if (what == QLatin1String("preset") && parts.size() == 3) {
        if (method != "PUT")
            return notAllowed("PUT");
        const TBoardRead<QString> preset = BoardPreset::readPresetName(body);
        if (!preset.Ok())
            return answer(Error(400, preset.Error()));
        FBoard.switchPreset(preset.Value(), reply);
    } else if (what == QLatin1String("outputs") && parts.size() == 3) {
        if (method != "PUT")
            return notAllowed("PUT");
        answer(Reply(FBoard.ChangeOutputs(body)));
    } else if (what == QLatin1String("zones") && parts.size() >= 4) {
        const QString& zone = parts[3];
        const int index = FBoard.ZoneIndex(zone);
        if (index < 0)
            return answer(Error(404, { QStringLiteral("zone"), QStringLiteral("no zone is named \"%1\" or has that index").arg(zone) }));
        if (parts.size() == 4) {
            if (method != "GET")
                return notAllowed("GET");
            answer(Json(200, FBoard.ZoneJson(index, (FView ? FView->Showing(index) : QString()))));
        } else if (parts[4] == QLatin1String("messages") && parts.size() == 5) {
            if (method == "POST") {
                const TBoardRead<TBoardMessage> message = BoardMessage::Read(body, assets);
                if (!message.Ok())
                    return answer(Error(400, message.Error()));
                FBoard.Add(zone, message.Value(), reply);
            } else if (method == "PUT") {
                const TBoardRead<QList<TBoardMessage>> messages = BoardMessage::ReadList(body, assets);
                if (!messages.Ok())
                    return answer(Error(400, messages.Error()));
                FBoard.Set(zone, messages.Value(), reply);
            } else if (method == "DELETE") {
                FBoard.Clear(zone, reply);
            } else if (method == "GET") {
                answer(Json(200, FBoard.ZoneJson(index, (FView ? FView->Showing(index) : QString())).value(QStringLiteral("messages"))));
            } else {
                notAllowed("GET, POST, PUT, DELETE");
            }
        } else if (parts[4] == QLatin1String("messages") && parts.size() == 6) {
            if (method != "DELETE")
                return notAllowed("DELETE");
            FBoard.Remove(zone, parts[5], reply);
        } else {
            notFound();
        }
    } else {
        notFound();
    }
}
