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
    , FLagTimer(core.Io)
{
}

void TLiveSession::Start(beast::http::request<beast::http::string_body> request)
{
    FRequest = std::move(request);
    websocket::stream_base::timeout timeout;
    timeout.handshake_timeout = FCore.Options.HeadTimeout;
    timeout.idle_timeout = FCore.Options.IdleTimeout;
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
            return self->Close();
        self->FCore.Live.emplace(self->FId, self);
        if (self->FTokenFirst) {
            // The lag timer is idle until the client is joined.
            self->FLagTimer.expires_after(TokenTime);
            self->FLagTimer.async_wait([self](beast::error_code ec) {
                if (!ec && !self->FJoined)
                    self->Reject();
            });
        } else {
            self->FCore.ToBoard([handler = self->FCore.Handlers.Live, id = self->FId] { handler(id); });
        }
        self->Read();
    });
}

void TLiveSession::Read()
{
    // Reading answers the client's pings and closes and finds the end;
    // what it says is the token, for the board, and whether it wants
    // frames, which the front alone deals with.
    FSocket.async_read(FRead, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec)
            return self->Close();
        const auto data = self->FRead.cdata();
        QByteArray message(static_cast<const char*>(data.data()), qsizetype(data.size()));
        if (self->FTokenFirst && !self->FTokenHanded) {
            self->FTokenHanded = true;
            self->FCore.ToBoard([handler = self->FCore.Handlers.LiveToken, id = self->FId, message] { handler(id, message); });
        }
        self->Take(message);
        self->FRead.clear();
        self->Read();
    });
}

void TLiveSession::Take(const QByteArray& message)
{
    const TLiveRequest request = LiveRequest::read(message);
    if (!request.isValid()) {
        // Nothing goes to a client before its token is taken.
        if (FJoined) {
            const QJsonObject error { { QStringLiteral("event"), QStringLiteral("error") }, { QStringLiteral("error"), request.Error } };
            Push(std::make_shared<const std::string>(QJsonDocument(error).toJson(QJsonDocument::Compact).toStdString()));
        }
        return;
    }
    if (request.Frames)
        SetFrames(*request.Frames);
}

void TLiveSession::SetFrames(bool on)
{
    if (on == FFrames || FClosing)
        return;
    FFrames = on;
    FCore.FrameClients += on ? 1 : -1;
    if (on)
        ++FCore.FrameAsks;
    else
        FFrame.reset();
}

void TLiveSession::SendFrame(std::shared_ptr<const std::string> frame)
{
    if (!FFrames || !FJoined || FClosing)
        return;
    FFrame = std::move(frame);
    if (!FWriting)
        WriteNext();
}

void TLiveSession::Join(std::shared_ptr<const std::string> hello)
{
    if (FJoined || FClosing)
        return;
    FJoined = true;
    if (FTokenFirst)
        FLagTimer.cancel();
    Push(std::move(hello));
}

void TLiveSession::Send(std::shared_ptr<const std::string> text)
{
    if (FJoined)
        Push(std::move(text));
}

void TLiveSession::Push(std::shared_ptr<const std::string> text)
{
    if (FClosing)
        return;
    if (FUnsent + text->size() > FCore.Options.MaxLiveUnsent) {
        if (!FLagged) {
            FLagged = true;
            FLagTimer.expires_after(FCore.Options.LiveLagTimeout);
            FLagTimer.async_wait([self = shared_from_this()](beast::error_code ec) {
                if (!ec)
                    self->OverBound();
            });
        }
        return;
    }
    FUnsent += text->size();
    FQueue.push_back(std::move(text));
    if (!FWriting)
        WriteNext();
}

void TLiveSession::WriteNext()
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
                return self->Close();
            self->WriteNext();
        });
        return;
    }
    FSocket.text(true);
    FSocket.async_write(asio::buffer(*FQueue.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec)
            return self->Close();
        self->FUnsent -= self->FQueue.front()->size();
        self->FQueue.pop_front();
        // Caught up when half the bound is free again, so that a client
        // just at the bound is not told it lagged at every event.
        if (self->FLagged && self->FUnsent <= self->FCore.Options.MaxLiveUnsent / 2) {
            self->FLagged = false;
            self->FLagTimer.cancel();
            self->FUnsent += Lagged->size();
            self->FQueue.push_back(Lagged);
        }
        self->WriteNext();
    });
}

void TLiveSession::Reject()
{
    if (!FClosing)
        OverBound();
}

void TLiveSession::OverBound()
{
    FClosing = true;
    FCore.Live.erase(FId);
    FSocket.async_close(websocket::close_code::policy_error, [self = shared_from_this()](beast::error_code) { self->Close(); });
    FLagTimer.expires_after(CloseTime);
    FLagTimer.async_wait([self = shared_from_this()](beast::error_code) { self->Close(); });
}

void TLiveSession::Close()
{
    if (FFrames) {
        FFrames = false;
        --FCore.FrameClients;
    }
    FFrame.reset();
    FClosing = true;
    FLagTimer.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(FSocket).socket().close(ignored);
    FCore.Live.erase(FId);
}
