/*
 * Puts the board on the network: answers HTTP requests and sends live events and frames to
 * connected clients. A TFront does the transport and calls back with requests and live
 * connections. handle() takes a request through the checks of host, origin, rate and token and
 * hands it to the operation for its path and method. Events of the board and of its view go out
 * through broadcast(), frames through a TFrameFeed; both test FFront first, as they may run before
 * listen() has made it.
 */
#include "boardserver.h"

#include "board.h"
#include "boardview.h"
#include "operations/boardoperations.h"
#include "page/framefeed.h"
#include "page/pagefiles.h"
#include "page/pageoptions.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QPointer>

using namespace Panneau;

namespace {

// A body has to be an object or an array, since a bare string or number would go out as an empty
// object. Undefined or null means no body, and then no content type either.
TFrontAnswer json(int status, const QJsonValue& body)
{
    if (body.isUndefined() || body.isNull())
        return { status, QByteArray(), QByteArray(), {} };
    const QJsonDocument document = body.isArray() ? QJsonDocument(body.toArray()) : QJsonDocument(body.toObject());
    return { status, "application/json", document.toJson(QJsonDocument::Compact), {} };
}

// The optional header is for statuses that need one: Allow with 405, WWW-Authenticate with 401,
// Retry-After with 429.
TFrontAnswer error(int status, const TBoardError& error, const QByteArray& header = QByteArray(), const QByteArray& value = QByteArray())
{
    const QJsonDocument body(QJsonObject { { QStringLiteral("error"), error.message }, { QStringLiteral("field"), error.field } });
    TFrontAnswer answer { status, "application/json", body.toJson(QJsonDocument::Compact), {} };
    if (!header.isEmpty())
        answer.headers.append({ header, value });
    return answer;
}

TFrontAnswer answerOf(const TBoardReply& reply)
{
    return reply.ok() ? json(reply.status, reply.body) : error(reply.status, reply.error);
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}

// The board is held by reference and must outlive the server.
TBoardServer::TBoardServer(TBoard& board, Options options, QObject* parent)
    : QObject(parent)
    , FBoard(board)
    , FOptions(std::move(options))
{
    connect(&board, &TBoard::eventOccurred, this, &TBoardServer::broadcast);
}

TBoardServer::~TBoardServer() = default;

void TBoardServer::setView(TBoardView* view)
{
    FView = view;
    connect(view, &TBoardView::eventOccurred, this, &TBoardServer::broadcast);
    TFrameFeed::TSink sink;
    // FFront is looked up at each call instead of being captured, so the feed can be set up before
    // listen(); until then it is told of no clients.
    sink.clients = [this] { return FFront ? FFront->frameClients() : 0; };
    sink.asks = [this] { return FFront ? FFront->frameAsks() : 0; };
    sink.send = [this](const QByteArray& frame) {
        if (FFront)
            FFront->broadcastFrame(frame);
    };
    FFrames = std::make_unique<TFrameFeed>(view->state(), std::move(sink));
}

quint16 TBoardServer::listen(const QHostAddress& address, quint16 port, QString* error)
{
    // A callback may still be held somewhere when the server is gone; the QPointer is null by then
    // and the call does nothing. The connection's number stays with the request's callback and
    // brings the answer back to the right client.
    QPointer<TBoardServer> self(this);
    TFront::THandlers handlers;
    handlers.request = [self](quint64 connection, const TFrontRequest& request) {
        if (!self)
            return;
        self->handle(request, [self, connection](const TFrontAnswer& answer) {
            if (self && self->FFront)
                self->FFront->answer(connection, answer);
        });
    };
    handlers.live = [self](quint64 live) {
        if (self)
            self->onLive(live);
    };
    handlers.liveToken = [self](quint64 live, const QByteArray& message) {
        if (self)
            self->onLiveToken(live, message);
    };
    FFront = std::make_unique<TFront>(FOptions.front, this, std::move(handlers));
    const quint16 bound = FFront->listen(address, port, error);
    // The host checks need the port that was really bound, so they are set up only now; without
    // them handle() refuses every request with 421. The machine's addresses are taken once, at
    // this call.
    if (bound != 0)
        FHosts.emplace(address, bound, FOptions.hostNames, QNetworkInterface::allAddresses());
    return bound;
}

void TBoardServer::broadcast(const QJsonObject& event)
{
    if (FFront)
        FFront->broadcast(compact(event));
}

// Runs from the front's own callbacks, directly or after onLiveToken has accepted a token, so
// FFront is used without a test.
void TBoardServer::onLive(quint64 live)
{
    // The board as it is, so that a client starts from something.
    const QJsonObject hello { { QStringLiteral("event"), QStringLiteral("hello") }, { QStringLiteral("board"), FBoard.boardJson() } };
    FFront->join(live, compact(hello));
}

void TBoardServer::onLiveToken(quint64 live, const QByteArray& message)
{
    // Broken JSON, a message that is no object and a missing token all end as an undefined value
    // and are rejected. "Bearer " goes before the token because authorized() takes the form of the
    // header.
    const QJsonValue token = QJsonDocument::fromJson(message).object().value(QStringLiteral("token"));
    if (token.isString() && authorized("Bearer " + token.toString().toUtf8()))
        onLive(live);
    else
        FFront->reject(live);
}

TFrontAnswer TBoardServer::upgrade(const TFrontRequest& request) const
{
    TFrontAnswer taken { 101, QByteArray(), QByteArray(), {} };
    if (FOptions.token.isEmpty())
        return taken;
    // Without a header the upgrade is accepted for now, and the token has to follow as a message,
    // which onLiveToken checks. A header that is there but wrong gets 401 at once.
    if (request.authorization.isEmpty()) {
        taken.tokenFirst = true;
        return taken;
    }
    if (!authorized(request.authorization))
        return error(401, { QStringLiteral("Authorization"), QStringLiteral("the live events need \"Authorization: Bearer <token>\"") },
                     "WWW-Authenticate", "Bearer");
    return taken;
}

bool TBoardServer::authorized(const QByteArray& authorization) const
{
    if (FOptions.token.isEmpty())
        return true;
    const std::optional<QByteArray> given = RequestPolicy::bearerToken(authorization);
    // Digests of equal length compared byte by byte to the end: the time
    // tells nothing of where a guess went wrong, nor of the token's length.
    const QByteArray a = QCryptographicHash::hash(given.value_or(QByteArray()), QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(FOptions.token, QCryptographicHash::Sha256);
    // A header without a bearer token starts at 1 and so cannot end as a match. The |= keeps a
    // differing bit whatever the later bytes are. SHA-256 gives 32 bytes both times, so the size
    // of a serves for b too.
    unsigned char difference = given ? 0 : 1;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Counts a client's writes within one second of the clock. With a limit of 5 the fifth write
// brings the count to 5 and passes, the sixth brings it to 6 and is refused. Refused writes count
// too, and a new second starts from 0. A limit of 0 or less switches the check off.
bool TBoardServer::withinRate(const QByteArray& client)
{
    if (FOptions.maxWritesPerSecond <= 0)
        return true;
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    // This has to come before the reference into FWrites is taken below, since removing entries
    // could leave it dangling.
    if (FWrites.size() > 4096) {
        // Forget the clients of earlier seconds rather than grow for ever.
        FWrites.removeIf([second](const auto& it) { return it.value().second != second; });
    }
    Window& window = FWrites[RequestPolicy::rateKey(QHostAddress(QString::fromLatin1(client))).toString().toLatin1()];
    if (window.second != second)
        window = { second, 0 };
    return ++window.count <= FOptions.maxWritesPerSecond;
}

void TBoardServer::handle(const TFrontRequest& request, const TAnswer& answer)
{
    const QString path = QString::fromUtf8(request.path);
    const QStringList parts = path.split(QLatin1Char('/'));
    const QByteArray& method = request.method;
    const bool write = method == "POST" || method == "PUT" || method == "DELETE";
    const auto notFound = [&] { answer(error(404, { QString(), QStringLiteral("no such endpoint: %1").arg(path) })); };
    const auto notAllowed = [&](const QByteArray& allow) {
        answer(error(405, { QString(), QStringLiteral("%1 does not take this method").arg(path) }, "Allow", allow));
    };
    // DNS rebinding: a page of another site under a name that leads here.
    if (!FHosts || !FHosts->hostAllowed(request.host)) {
        return answer(error(421, { QStringLiteral("Host"), QStringLiteral("\"%1\" is not a name of this board; give one with --host-name")
                                                               .arg(QString::fromLatin1(request.host)) }));
    }
    // An upgrade is held to the same rule as a write. Requests without an Origin pass, as programs
    // other than browsers commonly send none.
    if ((write || request.upgrade) && !request.origin.isEmpty() && !FHosts->originAllowed(request.origin))
        return answer(error(403, { QStringLiteral("Origin"), QStringLiteral("a page of another site may not change the board") }));
    if (request.upgrade)
        return answer(upgrade(request));
    // The page's files are answered before the token is asked for, so the page loads even when
    // reads are private.
    if (std::optional<TFrontAnswer> page = PageFiles::answer(request))
        return answer(*page);
    // "/api/zones" splits into "", "api" and "zones"; "/api" alone makes two parts and is not
    // found.
    if (parts.size() < 3 || !parts[0].isEmpty() || parts[1] != QLatin1String("api"))
        return notFound();
    if (!write && FOptions.privateReads && !authorized(request.authorization)) {
        return answer(error(401, { QStringLiteral("Authorization"), QStringLiteral("this board is read with \"Authorization: Bearer <token>\"") },
                            "WWW-Authenticate", "Bearer"));
    }
    if (write) {
        // The rate comes before the token, so attempts with a wrong token use up the allowance
        // too.
        if (!withinRate(request.client)) {
            return answer(error(429, { QString(), QStringLiteral("more than %1 writes a second from this address").arg(FOptions.maxWritesPerSecond) },
                                "Retry-After", "1"));
        }
        if (!authorized(request.authorization)) {
            return answer(error(401, { QStringLiteral("Authorization"), QStringLiteral("a write needs \"Authorization: Bearer <token>\"") },
                                "WWW-Authenticate", "Bearer"));
        }
        // A page may send a form or text to any site without asking; only
        // JSON, which it may not, is taken.
        if (!request.body.isEmpty() && !RequestPolicy::isJson(request.contentType))
            return answer(error(415, { QStringLiteral("Content-Type"), QStringLiteral("a body is JSON, sent as \"Content-Type: application/json\"") }));
    }
    // The operation of the path, its zone named before the method is
    // looked at, as a client reads the answers.
    const QList<const TBoardOperation*> candidates = BoardOperations::forPath(path);
    if (candidates.isEmpty())
        return notFound();
    TOperationCall call { {}, request.body, request.query };
    // The arguments are taken by the first candidate's pattern, so operations that share a path
    // must name its parts alike.
    BoardOperations::matches(candidates.first()->path, path, &call.arguments);
    const auto zone = call.arguments.constFind(QStringLiteral("zone"));
    if (zone != call.arguments.constEnd() && FBoard.zoneIndex(*zone) < 0)
        return answer(error(404, { QStringLiteral("zone"), QStringLiteral("no zone is named \"%1\" or has that index").arg(*zone) }));
    const TBoardOperation* operation = nullptr;
    QByteArrayList allowed;
    // Goes through all candidates without stopping at a match, since a 405 has to list every
    // method of the path in its Allow header.
    for (const TBoardOperation* candidate : candidates) {
        allowed.append(candidate->method);
        if (candidate->method == method)
            operation = candidate;
    }
    if (!operation)
        return notAllowed(allowed.join(", "));
    // `answer` is captured by value, so it still holds if the handler replies after handle() has
    // returned. A result without a content type is a JSON reply or an error; with one, its bytes
    // go out unchanged.
    operation->handler({ FBoard, FView }, call, [answer](const TOperationResult& result) {
        if (result.contentType.isEmpty())
            return answer(answerOf(result.reply));
        answer({ result.reply.status, result.contentType, result.bytes, {} });
    });
}
