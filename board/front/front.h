#pragma once

#include "frontmessage.h"

#include <QHostAddress>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

struct TFrontCore;

// The limits the front holds, whoever is on the other side.
struct TFrontOptions
{
    // A request's head must come whole within this of the connection or
    // of its first byte; its body within `bodyTimeout` after the head.
    std::chrono::milliseconds headTimeout { 10000 };
    std::chrono::milliseconds bodyTimeout { 30000 };
    // A kept-alive connection with no request begun is closed after this.
    std::chrono::milliseconds idleTimeout { 60000 };
    // An answer the client does not take within this closes its
    // connection.
    std::chrono::milliseconds sendTimeout { 30000 };
    // A live client over its unsent bound this long in a row is closed.
    std::chrono::milliseconds liveLagTimeout { 10000 };
    int maxConnections { 256 };
    int maxPerAddress { 32 };
    std::size_t maxLiveUnsent { 256 * 1024 };
};

// The board's network front: HTTP/1.1 and WebSocket through Boost.Beast,
// whose parser holds the head and body limits as it reads, on a thread of
// its own (docs/board.md says why). It hands each whole, checked request
// to `receiver`'s thread and writes the answer it is given back; it
// keeps a connection's answers in the order of its requests by reading
// the next request only once the answer before it is sent. Calls are
// safe from any thread.
class TFront
{
public:
    struct THandlers
    {
        // A request on `connection`, to be answered with answer().
        std::function<void(quint64 connection, const TFrontRequest& request)> request;
        // A live client that is ready for its first event (join()).
        std::function<void(quint64 live)> live;
        // The first message of a live client taken with `tokenFirst`, to be
        // answered with join() or reject().
        std::function<void(quint64 live, const QByteArray& message)> liveToken;
    };
    TFront(TFrontOptions options, QObject* receiver, THandlers handlers);
    ~TFront();
    TFront(const TFront&) = delete;
    TFront& operator=(const TFront&) = delete;

    // Listens and starts the front's thread; the port, or 0 and why.
    quint16 listen(const QHostAddress& address, quint16 port, QString* error = nullptr);
    void answer(quint64 connection, TFrontAnswer answer);
    // Sends `hello` to a live client, then the events broadcast after it.
    void join(quint64 live, QByteArray hello);
    // Closes a live client that did not give the token (1008).
    void reject(quint64 live);
    void broadcast(const QByteArray& text);
    // Sends the board's picture to every live client that asked for
    // frames, in place of one still waiting for it.
    void broadcastFrame(const QByteArray& frame);
    // How many live clients want frames; and a number that grows each
    // time one begins to, which needs a frame even if the board is still.
    int frameClients() const;
    quint64 frameAsks() const;

private:
    std::unique_ptr<TFrontCore> FCore;
    std::thread FThread;
};
