#pragma once

#include "board.h"
#include "front/front.h"
#include "requestpolicy.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class TBoardView;
class TFrameFeed;

// The board's HTTP API and its live events (docs/board.md lists every
// endpoint). It only routes: the readers turn bodies into values or
// errors, the board changes and stores, and the server answers with what
// they said. Every request must name the board (its Host one of the
// board's own, else 421), a write or a live client from a page must come
// from one of the board's own origins (else 403), and a write's body must
// be JSON (else 415). A change is answered once the board has it in its state
// file, other connections being served meanwhile; the front reads a
// connection's next request only after this one's answer, so that each
// sees what the one before changed. Writes need the bearer token when
// there is one (reads too when `privateReads`), and a client address (an IPv6
// one by its /64) may make at most `maxWritesPerSecond` of them a second
// (0: no limit). The live events need the token too, in a header or as
// the client's first message, as a browser cannot set headers on a
// WebSocket. The front (front/front.h) holds the limits of the wire.
class TBoardServer : public QObject
{
    Q_OBJECT
public:
    using TAnswer = std::function<void(const TFrontAnswer&)>;

    struct Options
    {
        QByteArray token;
        // Reads need the token too.
        bool privateReads { false };
        // Names the board answers to beside its addresses and localhost.
        QStringList hostNames;
        int maxWritesPerSecond { 50 };
        TFrontOptions front;
    };
    TBoardServer(TBoard& board, Options options, QObject* parent = nullptr);
    ~TBoardServer() override;
    // The screen that /api/screen.png and the zones' "showing" read.
    void setView(TBoardView* view);

    // The port it listens on, or 0 and why.
    quint16 listen(const QHostAddress& address, quint16 port, QString* error = nullptr);
    // Sends an event to every live client.
    void broadcast(const QJsonObject& event);
    // Answers one whole request, at once or when the board has the
    // change; `answer` is called once.
    void handle(const TFrontRequest& request, const TAnswer& answer);

private:
    bool authorized(const QByteArray& authorization) const;
    bool withinRate(const QByteArray& client);
    // The board's word on a live client's handshake from one of its own
    // origins: 101, with the token to come first when it gave none, or a
    // refusal.
    TFrontAnswer upgrade(const TFrontRequest& request) const;
    void onLive(quint64 live);
    void onLiveToken(quint64 live, const QByteArray& message);

    TBoard& FBoard;
    TBoardView* FView { nullptr };
    // The live clients' frames, once there is a view to take them from.
    std::unique_ptr<TFrameFeed> FFrames;
    Options FOptions;
    struct Window
    {
        qint64 second { 0 };
        int count { 0 };
    };
    QHash<QByteArray, Window> FWrites;
    std::unique_ptr<TFront> FFront;
    // Known once it listens, on the port it got.
    std::optional<TBoardHosts> FHosts;
};
