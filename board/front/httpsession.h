#pragma once

#include "frontcore_p.h"
#include "requestparser.h"

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

// One HTTP connection: a request read whole within its time and limits,
// handed to the board, its answer written, then the next request. What
// does not parse, or could be read two ways, is answered 400 (or 413,
// 431) and the connection closed.
class THttpSession : public std::enable_shared_from_this<THttpSession>
{
public:
    THttpSession(TFrontCore& core, quint64 id, boost::asio::ip::tcp::socket socket, TFrontSlot slot);
    void start();
    void answer(const TFrontAnswer& answer);
    // Waiting for a request that has not begun, and since when: such a
    // connection is the first to go when the front is full.
    bool idle() const { return FState == State::Idle && FSlot.held(); }
    std::chrono::steady_clock::time_point idleSince() const { return FIdleSince; }
    void evict();

private:
    enum class State { Idle, Reading, Board, Writing, Closing };

    void waitForRequest();
    void readHead();
    void onHead(const boost::beast::error_code& ec);
    void readBody();
    void onBody(const boost::beast::error_code& ec);
    void hand();
    void write(const TFrontAnswer& answer, bool keepAlive);
    void refuse(const Front::TRefusal& refusal);
    void fail(const boost::beast::error_code& ec);
    // Lets the client read a refusal rather than a reset: what it still
    // sends is read and dropped for a moment before the close.
    void drain();
    void drainSome();
    void close();

    TFrontCore& FCore;
    const quint64 FId;
    boost::beast::tcp_stream FStream;
    TFrontSlot FSlot;
    QByteArray FClient;
    boost::beast::flat_buffer FBuffer { 2 * Front::MaxHead };
    std::optional<Front::TRequestParser> FParser;
    // A WebSocket handshake that waits for the board's word.
    std::optional<boost::beast::http::request<boost::beast::http::string_body>> FUpgrade;
    boost::beast::http::response<boost::beast::http::string_body> FAnswer;
    std::array<char, 4096> FDrained;
    std::size_t FDrainedBytes { 0 };
    bool FKeepAlive { true };
    State FState { State::Idle };
    std::chrono::steady_clock::time_point FIdleSince { std::chrono::steady_clock::now() };
};
