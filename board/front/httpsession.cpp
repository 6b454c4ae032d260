#include "httpsession.h"

#include "livesession.h"

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::size_t MaxDrained = 1024 * 1024;
constexpr std::chrono::seconds DrainTime { 2 };

}

THttpSession::THttpSession(TFrontCore& core, quint64 id, asio::ip::tcp::socket socket, TFrontSlot slot)
    : FCore(core)
    , FId(id)
    , FStream(std::move(socket))
    , FSlot(std::move(slot))
    , FClient(QByteArray::fromStdString(FSlot.Address()))
{
}

void THttpSession::Start()
{
    // Every close is a reset, Beast's on a timeout too: a close behind
    // answers the client never took would keep the connection in the
    // kernel for as long as the client likes (nginx's
    // reset_timedout_connection). A refusal is drained first, so that
    // its client reads it.
    beast::error_code ignored;
    FStream.socket().set_option(asio::socket_base::linger(true, 0), ignored);
    // The first head is timed from the connection, not from its first
    // byte, so that a silent connection goes as soon as a slow one.
    ReadHead();
}

void THttpSession::WaitForRequest()
{
    FState = State::Idle;
    FIdleSince = std::chrono::steady_clock::now();
    if (FBuffer.size() > 0)
        return ReadHead();
    FStream.expires_after(FCore.Options.IdleTimeout);
    FStream.async_read_some(FBuffer.prepare(Front::MaxHead), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
        if (ec)
            return self->Close();
        self->FBuffer.commit(n);
        self->ReadHead();
    });
}

void THttpSession::ReadHead()
{
    FState = State::Idle;
    FParser.emplace();
    FStream.expires_after(FCore.Options.HeadTimeout);
    http::async_read_header(FStream, FBuffer, *FParser, [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHead(ec); });
}

void THttpSession::OnHead(const beast::error_code& ec)
{
    if (ec)
        return Fail(ec);
    FState = State::Reading;
    const Front::TChecked checked = Front::Check(FParser->get());
    if (checked.Refusal)
        return Refuse(*checked.Refusal);
    if (checked.Kind == Front::TKind::Live) {
        // The board says whether it takes the client (its Host, Origin
        // and token), as for any request; the head's time runs meanwhile.
        FState = State::Board;
        FUpgrade = FParser->release();
        FParser.reset();
        TFrontRequest taken = Front::Take(*FUpgrade, FClient);
        taken.Upgrade = true;
        FCore.ToBoard([handler = FCore.Handlers.Request, id = FId, taken = std::move(taken)] { handler(id, taken); });
        return;
    }
    if (beast::iequals(FParser->get()[http::field::expect], "100-continue") && !FParser->is_done()) {
        auto go = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
        return http::async_write(FStream, *go, [self = shared_from_this(), go](beast::error_code ec, std::size_t) {
            if (ec)
                return self->Close();
            self->ReadBody();
        });
    }
    ReadBody();
}

void THttpSession::ReadBody()
{
    if (FParser->is_done())
        return Hand();
    FStream.expires_after(FCore.Options.BodyTimeout);
    http::async_read(FStream, FBuffer, *FParser, [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnBody(ec); });
}

void THttpSession::OnBody(const beast::error_code& ec)
{
    if (ec)
        return Fail(ec);
    Hand();
}

void THttpSession::Hand()
{
    FStream.expires_never();
    FState = State::Board;
    FKeepAlive = FParser->get().keep_alive();
    http::request<http::string_body> request = FParser->release();
    FParser.reset();
    TFrontRequest taken = Front::Take(request, FClient);
    FCore.ToBoard([handler = FCore.Handlers.Request, id = FId, taken = std::move(taken)] { handler(id, taken); });
}

void THttpSession::Answer(const TFrontAnswer& answer)
{
    if (FState != State::Board)
        return;
    if (FUpgrade) {
        http::request<http::string_body> upgrade = std::move(*FUpgrade);
        FUpgrade.reset();
        if (answer.Status != 101)
            return Write(answer, false);
        FStream.expires_never();
        // The map may hold the last owner of this session.
        const std::shared_ptr<THttpSession> self = shared_from_this();
        auto live = std::make_shared<TLiveSession>(FCore, FId, std::move(FStream), std::move(FSlot), answer.TokenFirst);
        FCore.Http.erase(FId);
        live->Start(std::move(upgrade));
        return;
    }
    Write(answer, FKeepAlive);
}

void THttpSession::Write(const TFrontAnswer& answer, bool keepAlive)
{
    FState = State::Writing;
    FAnswer = {};
    FAnswer.version(11);
    FAnswer.result(unsigned(answer.Status));
    if (!answer.ContentType.isEmpty())
        FAnswer.set(http::field::content_type, answer.ContentType.toStdString());
    for (const auto& [name, value] : answer.Headers)
        FAnswer.set(name.toStdString(), value.toStdString());
    FAnswer.body().assign(answer.Body.constData(), std::size_t(answer.Body.size()));
    FAnswer.keep_alive(keepAlive);
    FAnswer.prepare_payload();
    FStream.expires_after(FCore.Options.SendTimeout);
    http::async_write(FStream, FAnswer, [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
        if (ec)
            return self->Close();
        if (!keepAlive)
            return self->Drain();
        self->WaitForRequest();
    });
}

void THttpSession::Refuse(const Front::TRefusal& refusal)
{
    // What follows a refused request cannot be told apart from its body.
    FBuffer.clear();
    FParser.reset();
    Write(Front::RefusalAnswer(refusal), false);
}

void THttpSession::Fail(const beast::error_code& ec)
{
    const std::optional<Front::TRefusal> refusal = Front::ReadRefusal(ec);
    if (refusal && FState != State::Closing)
        Refuse(*refusal);
    else
        Close();
}

void THttpSession::Drain()
{
    FState = State::Closing;
    beast::error_code ignored;
    FStream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    FStream.expires_after(DrainTime);
    DrainSome();
}

void THttpSession::DrainSome()
{
    FStream.async_read_some(asio::buffer(FDrained), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
        self->FDrainedBytes += n;
        if (ec || self->FDrainedBytes > MaxDrained)
            return self->Close();
        self->DrainSome();
    });
}

void THttpSession::Evict()
{
    // Its place is given now, and it is no longer one to make room; the
    // close ends its read, and the session, a moment later.
    FState = State::Closing;
    FSlot.Reset();
    beast::error_code ignored;
    FStream.socket().close(ignored);
}

void THttpSession::Close()
{
    if (FStream.socket().is_open()) {
        beast::error_code ignored;
        FStream.socket().close(ignored);
    }
    FState = State::Closing;
    FCore.Http.erase(FId);
}
