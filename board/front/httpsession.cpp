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
    , FClient(QByteArray::fromStdString(FSlot.address()))
{
}

void THttpSession::start()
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
    readHead();
}

void THttpSession::waitForRequest()
{
    FState = State::Idle;
    FIdleSince = std::chrono::steady_clock::now();
    if (FBuffer.size() > 0)
        return readHead();
    FStream.expires_after(FCore.options.idleTimeout);
    FStream.async_read_some(FBuffer.prepare(Front::MaxHead), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
        if (ec)
            return self->close();
        self->FBuffer.commit(n);
        self->readHead();
    });
}

void THttpSession::readHead()
{
    FState = State::Idle;
    FParser.emplace();
    FStream.expires_after(FCore.options.headTimeout);
    http::async_read_header(FStream, FBuffer, *FParser, [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
}

void THttpSession::onHead(const beast::error_code& ec)
{
    if (ec)
        return fail(ec);
    FState = State::Reading;
    const Front::TChecked checked = Front::check(FParser->get());
    if (checked.refusal)
        return refuse(*checked.refusal);
    if (checked.kind == Front::TKind::Live) {
        // The board says whether it takes the client (its Host, Origin
        // and token), as for any request; the head's time runs meanwhile.
        FState = State::Board;
        FUpgrade = FParser->release();
        FParser.reset();
        TFrontRequest taken = Front::take(*FUpgrade, FClient);
        taken.upgrade = true;
        FCore.toBoard([handler = FCore.handlers.request, id = FId, taken = std::move(taken)] { handler(id, taken); });
        return;
    }
    if (beast::iequals(FParser->get()[http::field::expect], "100-continue") && !FParser->is_done()) {
        auto go = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
        return http::async_write(FStream, *go, [self = shared_from_this(), go](beast::error_code ec, std::size_t) {
            if (ec)
                return self->close();
            self->readBody();
        });
    }
    readBody();
}

void THttpSession::readBody()
{
    if (FParser->is_done())
        return hand();
    FStream.expires_after(FCore.options.bodyTimeout);
    http::async_read(FStream, FBuffer, *FParser, [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onBody(ec); });
}

void THttpSession::onBody(const beast::error_code& ec)
{
    if (ec)
        return fail(ec);
    hand();
}

void THttpSession::hand()
{
    FStream.expires_never();
    FState = State::Board;
    FKeepAlive = FParser->get().keep_alive();
    http::request<http::string_body> request = FParser->release();
    FParser.reset();
    TFrontRequest taken = Front::take(request, FClient);
    FCore.toBoard([handler = FCore.handlers.request, id = FId, taken = std::move(taken)] { handler(id, taken); });
}

void THttpSession::answer(const TFrontAnswer& answer)
{
    if (FState != State::Board)
        return;
    if (FUpgrade) {
        http::request<http::string_body> upgrade = std::move(*FUpgrade);
        FUpgrade.reset();
        if (answer.status != 101)
            return write(answer, false);
        FStream.expires_never();
        // The map may hold the last owner of this session.
        const std::shared_ptr<THttpSession> self = shared_from_this();
        auto live = std::make_shared<TLiveSession>(FCore, FId, std::move(FStream), std::move(FSlot), answer.tokenFirst);
        FCore.http.erase(FId);
        live->start(std::move(upgrade));
        return;
    }
    write(answer, FKeepAlive);
}

void THttpSession::write(const TFrontAnswer& answer, bool keepAlive)
{
    FState = State::Writing;
    FAnswer = {};
    FAnswer.version(11);
    FAnswer.result(unsigned(answer.status));
    if (!answer.contentType.isEmpty())
        FAnswer.set(http::field::content_type, answer.contentType.toStdString());
    for (const auto& [name, value] : answer.headers)
        FAnswer.set(name.toStdString(), value.toStdString());
    FAnswer.body().assign(answer.body.constData(), std::size_t(answer.body.size()));
    FAnswer.keep_alive(keepAlive);
    FAnswer.prepare_payload();
    FStream.expires_after(FCore.options.sendTimeout);
    http::async_write(FStream, FAnswer, [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
        if (ec)
            return self->close();
        if (!keepAlive)
            return self->drain();
        self->waitForRequest();
    });
}

void THttpSession::refuse(const Front::TRefusal& refusal)
{
    // What follows a refused request cannot be told apart from its body.
    FBuffer.clear();
    FParser.reset();
    write(Front::refusalAnswer(refusal), false);
}

void THttpSession::fail(const beast::error_code& ec)
{
    const std::optional<Front::TRefusal> refusal = Front::readRefusal(ec);
    if (refusal && FState != State::Closing)
        refuse(*refusal);
    else
        close();
}

void THttpSession::drain()
{
    FState = State::Closing;
    beast::error_code ignored;
    FStream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    FStream.expires_after(DrainTime);
    drainSome();
}

void THttpSession::drainSome()
{
    FStream.async_read_some(asio::buffer(FDrained), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
        self->FDrainedBytes += n;
        if (ec || self->FDrainedBytes > MaxDrained)
            return self->close();
        self->drainSome();
    });
}

void THttpSession::evict()
{
    // Its place is given now, and it is no longer one to make room; the
    // close ends its read, and the session, a moment later.
    FState = State::Closing;
    FSlot.reset();
    beast::error_code ignored;
    FStream.socket().close(ignored);
}

void THttpSession::close()
{
    if (FStream.socket().is_open()) {
        beast::error_code ignored;
        FStream.socket().close(ignored);
    }
    FState = State::Closing;
    FCore.http.erase(FId);
}
