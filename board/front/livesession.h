#pragma once

#include "frontcore_p.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <deque>
#include <memory>
#include <string>

// One client of the live events. Beast refuses a message over 64 KiB
// from its frame's length, before reading it, and fails a connection on
// an unmasked frame. Events wait in a queue of bounded bytes: while it is
// full, the client's events are dropped, and it is told "lagged" when it
// has caught up; full for `liveLagTimeout` in a row, it is closed (1008).
// A client taken with its token to come first is told nothing until the
// board has its first message and joins it; without one within
// TokenTime, it is closed (1008).
//
// A client that asks for frames ({"frames": true}) gets the board's
// picture as binary messages besides. Frames never queue: one waits at
// most, the newest replacing it, so that a client that reads slowly sees
// fewer frames, never older ones, and one that never reads holds two
// frames' bytes at most (one in the kernel's way, one waiting).
class TLiveSession : public std::enable_shared_from_this<TLiveSession>
{
public:
    static constexpr std::chrono::seconds TokenTime { 5 };

    TLiveSession(TFrontCore& core, quint64 id, boost::beast::tcp_stream stream, TFrontSlot slot, bool tokenFirst);
    void start(boost::beast::http::request<boost::beast::http::string_body> request);
    // The first event, after which the broadcast ones are sent too.
    void join(std::shared_ptr<const std::string> hello);
    void send(std::shared_ptr<const std::string> text);
    // The board did not take its token.
    void reject();
    void sendFrame(std::shared_ptr<const std::string> frame);

private:
    void read();
    void push(std::shared_ptr<const std::string> text);
    void writeNext();
    void overBound();
    void close();
    void take(const QByteArray& message);
    void setFrames(bool on);

    TFrontCore& FCore;
    const quint64 FId;
    boost::beast::websocket::stream<boost::beast::tcp_stream> FSocket;
    TFrontSlot FSlot;
    boost::beast::http::request<boost::beast::http::string_body> FRequest;
    boost::beast::flat_buffer FRead;
    std::deque<std::shared_ptr<const std::string>> FQueue;
    std::size_t FUnsent { 0 };
    std::shared_ptr<const std::string> FFrame;
    bool FFrames { false };
    bool FJoined { false };
    // The token is to come first; FTokenHanded once the board has it.
    bool FTokenFirst;
    bool FTokenHanded { false };
    bool FWriting { false };
    bool FLagged { false };
    bool FClosing { false };
    boost::asio::steady_timer FLagTimer;
};
