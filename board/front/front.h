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
    // of its first byte; its body within BodyTimeout after the head.
    std::chrono::milliseconds HeadTimeout { 10000 };
    std::chrono::milliseconds BodyTimeout { 30000 };
    // A kept-alive connection with no request begun is closed after this.
    std::chrono::milliseconds IdleTimeout { 60000 };
    // An answer the client does not take within this closes its
    // connection.
    std::chrono::milliseconds SendTimeout { 30000 };
    // A live client over its unsent bound this long in a row is closed.
    std::chrono::milliseconds LiveLagTimeout { 10000 };
    int MaxConnections { 256 };
    int MaxPerAddress { 32 };
    std::size_t MaxLiveUnsent { 256 * 1024 };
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
        // A request on `connection`, to be answered with Answer.
        std::function<void(quint64 connection, const TFrontRequest& request)> Request;
        // A live client that is ready for its first event (Join).
        std::function<void(quint64 live)> Live;
        // The first message of a live client taken with TokenFirst, to be
        // answered with Join or Reject.
        std::function<void(quint64 live, const QByteArray& message)> LiveToken;
    };
    TFront(TFrontOptions options, QObject* receiver, THandlers handlers);
    ~TFront();
    TFront(const TFront&) = delete;
    TFront& operator=(const TFront&) = delete;

    // Listens and starts the front's thread; the port, or 0 and why.
    quint16 Listen(const QHostAddress& address, quint16 port, QString* error = nullptr);
    void Answer(quint64 connection, TFrontAnswer answer);
    // Sends `hello` to a live client, then the events broadcast after it.
    void Join(quint64 live, QByteArray hello);
    // Closes a live client that did not give the token (1008).
    void Reject(quint64 live);
    void Broadcast(const QByteArray& text);
    // Sends the board's picture to every live client that asked for
    // frames, in place of one still waiting for it.
    void BroadcastFrame(const QByteArray& frame);
    // How many live clients want frames; and a number that grows each
    // time one begins to, which needs a frame even if the board is still.
    int FrameClients() const;
    quint64 FrameAsks() const;

private:
    std::unique_ptr<TFrontCore> FCore;
    std::thread FThread;
};
