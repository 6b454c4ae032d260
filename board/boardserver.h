#pragma once

#include "board.h"
#include "front/front.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <memory>

class TBoardView;

// The board's HTTP API and its live events (docs/board.md lists every
// endpoint). It only routes: the readers turn bodies into values or
// errors, the board changes and stores, and the server answers with what
// they said. A change is answered once the board has it in its state
// file, other connections being served meanwhile; the front reads a
// connection's next request only after this one's answer, so that each
// sees what the one before changed. Writes need the bearer token when
// there is one, and a client address may make at most MaxWritesPerSecond
// of them a second (0: no limit). The front (front/front.h) holds the
// limits of the wire.
class TBoardServer : public QObject
{
    Q_OBJECT
public:
    using TAnswer = std::function<void(const TFrontAnswer&)>;

    struct Options
    {
        QByteArray Token;
        int MaxWritesPerSecond { 50 };
        TFrontOptions Front;
    };
    TBoardServer(TBoard& board, Options options, QObject* parent = nullptr);
    ~TBoardServer() override;
    // The screen that /api/screen.png and the zones' "showing" read.
    void SetView(TBoardView* view);

    // The port it listens on, 0 when it cannot.
    quint16 Listen(const QHostAddress& address, quint16 port);
    // Sends an event to every live client.
    void Broadcast(const QJsonObject& event);
    // Answers one whole request, at once or when the board has the
    // change; `answer` is called once.
    void Handle(const TFrontRequest& request, const TAnswer& answer);

private:
    bool Authorized(const TFrontRequest& request) const;
    bool WithinRate(const QByteArray& client);
    void OnLive(quint64 live);

    TBoard& FBoard;
    TBoardView* FView { nullptr };
    Options FOptions;
    struct Window
    {
        qint64 Second { 0 };
        int Count { 0 };
    };
    QHash<QByteArray, Window> FWrites;
    std::unique_ptr<TFront> FFront;
};
