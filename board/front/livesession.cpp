#include "livesession.h"

#include "liverequest.h"
#include "requestparser.h"

#include <boost/asio/buffer.hpp>

#include <QJsonDocument>
#include <QJsonObject>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

// A close frame cannot pass a write that the client does not take.
constexpr std::chrono::seconds CloseTime { 5 };

constexpr int LiveSendBuffer = 64 * 1024;

const auto Lagged = std::make_shared<const std::string>(R"({"event":"lagged"})");

}

TLiveSession::TLiveSession(TFrontCore& core, quint64 id, beast::tcp_stream stream, TFrontSlot slot, bool tokenFirst)
    : FCore(core)
    , FId(id)
    , FSocket(std::move(stream))
    , FSlot(std::move(slot))
    , FTokenFirst(tokenFirst)
    , FLagTimer(core.io)
{
}

void TLiveSession::start(beast::http::request<beast::http::string_body> request)
{
    FRequest = std::move(request);
    websocket::stream_base::timeout timeout;
    timeout.handshake_timeout = FCore.options.headTimeout;
    timeout.idle_timeout = FCore.options.idleTimeout;
    timeout.keep_alive_pings = true;
    FSocket.set_option(timeout);
    FSocket.read_message_max(Front::MaxBody);
    // The kernel's buffer counts as unsent too: left to grow by itself
    // it would hold megabytes for a client that does not read. And every
    // close is a reset, Beast's on a timeout too: a close behind what the
    // client never took would keep the connection in the kernel for as
    // long as the client likes.
    auto& socket = beast::get_lowest_layer(FSocket).socket();
    beast::error_code ignored;
    socket.set_option(asio::socket_base::send_buffer_size(LiveSendBuffer), ignored);
    socket.set_option(asio::socket_base::linger(true, 0), ignored);
    FSocket.async_accept(FRequest, [self = shared_from_this()](beast::error_code ec) {
        self->FRequest = {};
        if (ec)
            return self->close();
        self->FCore.live.emplace(self->FId, self);
        if (self->FTokenFirst) {
            // The lag timer is idle until the client is joined.
            self->FLagTimer.expires_after(TokenTime);
            self->FLagTimer.async_wait([self](beast::error_code ec) {
                if (!ec && !self->FJoined)
                    self->reject();
            });
        } else {
            self->FCore.toBoard([handler = self->FCore.handlers.live, id = self->FId] { handler(id); });
        }
        self->read();
    });
}

void TLiveSession::read()
{
    // Reading answers the client's pings and closes and finds the end;
    // what it says is the token, for the board, and whether it wants
    // frames, which the front alone deals with.
    FSocket.async_read(FRead, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec)
            return self->close();
        const auto data = self->FRead.cdata();
        QByteArray message(static_cast<const char*>(data.data()), qsizetype(data.size()));
        if (self->FTokenFirst && !self->FTokenHanded) {
            self->FTokenHanded = true;
            self->FCore.toBoard([handler = self->FCore.handlers.liveToken, id = self->FId, message] { handler(id, message); });
        }
        self->take(message);
        self->FRead.clear();
        self->read();
    });
}

void TLiveSession::take(const QByteArray& message)
{
    const TLiveRequest request = LiveRequest::read(message);
    if (!request.isValid()) {
        // Nothing goes to a client before its token is taken.
        if (FJoined) {
            const QJsonObject error { { QStringLiteral("event"), QStringLiteral("error") }, { QStringLiteral("error"), request.error } };
            push(std::make_shared<const std::string>(QJsonDocument(error).toJson(QJsonDocument::Compact).toStdString()));
        }
        return;
    }
    if (request.frames)
        setFrames(*request.frames);
}

void TLiveSession::setFrames(bool on)
{
    if (on == FFrames || FClosing)
        return;
    FFrames = on;
    FCore.frameClients += on ? 1 : -1;
    if (on)
        ++FCore.frameAsks;
    else
        FFrame.reset();
}

void TLiveSession::sendFrame(std::shared_ptr<const std::string> frame)
{
    if (!FFrames || !FJoined || FClosing)
        return;
    FFrame = std::move(frame);
    if (!FWriting)
        writeNext();
}

void TLiveSession::join(std::shared_ptr<const std::string> hello)
{
    if (FJoined || FClosing)
        return;
    FJoined = true;
    if (FTokenFirst)
        FLagTimer.cancel();
    push(std::move(hello));
}

void TLiveSession::send(std::shared_ptr<const std::string> text)
{
    if (FJoined)
        push(std::move(text));
}

void TLiveSession::push(std::shared_ptr<const std::string> text)
{
    if (FClosing)
        return;
    if (FUnsent + text->size() > FCore.options.maxLiveUnsent) {
        if (!FLagged) {
            FLagged = true;
            FLagTimer.expires_after(FCore.options.liveLagTimeout);
            FLagTimer.async_wait([self = shared_from_this()](beast::error_code ec) {
                if (!ec)
                    self->overBound();
            });
        }
        return;
    }
    FUnsent += text->size();
    FQueue.push_back(std::move(text));
    if (!FWriting)
        writeNext();
}

void TLiveSession::writeNext()
{
    if (FClosing || (FQueue.empty() && !FFrame)) {
        FWriting = false;
        return;
    }
    FWriting = true;
    if (FQueue.empty()) {
        // Events go first: a frame waiting behind them is replaced by a
        // newer one meanwhile, never queued.
        std::shared_ptr<const std::string> frame = std::move(FFrame);
        FSocket.binary(true);
        FSocket.async_write(asio::buffer(*frame), [self = shared_from_this(), frame](beast::error_code ec, std::size_t) {
            if (ec)
                return self->close();
            self->writeNext();
        });
        return;
    }
    FSocket.text(true);
    FSocket.async_write(asio::buffer(*FQueue.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec)
            return self->close();
        self->FUnsent -= self->FQueue.front()->size();
        self->FQueue.pop_front();
        // Caught up when half the bound is free again, so that a client
        // just at the bound is not told it lagged at every event.
        if (self->FLagged && self->FUnsent <= self->FCore.options.maxLiveUnsent / 2) {
            self->FLagged = false;
            self->FLagTimer.cancel();
            self->FUnsent += Lagged->size();
            self->FQueue.push_back(Lagged);
        }
        self->writeNext();
    });
}

void TLiveSession::reject()
{
    if (!FClosing)
        overBound();
}

void TLiveSession::overBound()
{
    FClosing = true;
    FCore.live.erase(FId);
    FSocket.async_close(websocket::close_code::policy_error, [self = shared_from_this()](beast::error_code) { self->close(); });
    FLagTimer.expires_after(CloseTime);
    FLagTimer.async_wait([self = shared_from_this()](beast::error_code) { self->close(); });
}

void TLiveSession::close()
{
    if (FFrames) {
        FFrames = false;
        --FCore.frameClients;
    }
    FFrame.reset();
    FClosing = true;
    FLagTimer.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(FSocket).socket().close(ignored);
    FCore.live.erase(FId);
}
