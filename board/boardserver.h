#pragma once

#include "board.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>

class QWebSocket;
class TBoardView;
class TGate;

// The board's HTTP API and its live events (docs/board.md lists every
// endpoint). It only routes: the readers turn bodies into values or
// errors, the board changes and stores, and the server answers with what
// they said. A change is answered once the board has it in its state
// file, other requests being served meanwhile, and the answers of one
// connection go out in the order of its requests. Writes need the bearer
// token when there is one, and a client address may make at most
// MaxWritesPerSecond of them a second (0: no limit). Bodies over 64 KiB
// and upgrades off /api/live are refused at the gate, before the server
// reads them.
class TBoardServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    static constexpr qint64 MaxBody = 64 * 1024;
    // Writes an answer.
    using TWrite = std::function<void(QHttpServerResponder&)>;

    struct Options
    {
        QByteArray Token;
        int MaxWritesPerSecond { 50 };
    };
    TBoardServer(TBoard& board, Options options, QObject* parent = nullptr);
    // The screen that /api/screen.png and the zones' "showing" read.
    void SetView(TBoardView* view);
    ~TBoardServer() override;

    // The port it listens on, 0 when it cannot.
    quint16 Listen(const QHostAddress& address, quint16 port);
    // Sends an event to every live client.
    void Broadcast(const QJsonObject& event);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    // What routing reads of a request: Qt reuses its request object for
    // the connection's next one.
    struct TRequest
    {
        QString Path;
        QHttpServerRequest::Method Method;
        QByteArray Body;
        QByteArray Authorization;
        QHostAddress Client;
    };
    // A request's answer, which may be known only later. A request that
    // arrives behind one still waiting is routed only when that one is
    // answered, so that it sees what the one before changed.
    struct TTurn
    {
        QPointer<QTcpSocket> Socket;
        std::optional<QHttpServerResponder> Responder;
        std::optional<TRequest> Waiting;
        TWrite Write;
    };
    struct TConnection
    {
        QList<std::shared_ptr<TTurn>> Turns;
        bool Flushing { false };
    };
    void Start(const std::shared_ptr<TTurn>& turn, const TRequest& request);
    void Route(const TRequest& request, const std::function<void(TWrite)>& answer, const TBoardDone& reply);
    std::shared_ptr<TTurn> Queue(const QHttpServerRequest& request, QTcpSocket* socket);
    void Answer(const std::shared_ptr<TTurn>& turn, TWrite write);
    // Sends the connection's answers that are known, in order, and routes
    // the requests they held back.
    void Flush(QTcpSocket* socket);
    bool Authorized(const TRequest& request) const;
    bool WithinRate(const QHostAddress& client);
    void OnWebSocket();

    TBoard& FBoard;
    TBoardView* FView { nullptr };
    Options FOptions;
    TGate* FGate { nullptr };
    struct Window
    {
        qint64 Second { 0 };
        int Count { 0 };
    };
    QHash<QHostAddress, Window> FWrites;
    QList<QWebSocket*> FLive;
    QHash<QTcpSocket*, TConnection> FConnections;
};
