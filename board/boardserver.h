#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>

#include <memory>

class QWebSocket;
class TBoard;
class TBoardView;
class TGate;

// The board's HTTP API and its live events (docs/board.md lists every
// endpoint). It only routes: the readers turn bodies into values or
// errors, the board changes and stores, and the server answers with what
// they said. Writes need the bearer token when there is one, and a client
// address may make at most MaxWritesPerSecond of them a second (0: no
// limit). Bodies over 64 KiB and upgrades off /api/live are refused at
// the gate, before the server reads them.
class TBoardServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    static constexpr qint64 MaxBody = 64 * 1024;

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
    bool Authorized(const QHttpServerRequest& request) const;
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
};
