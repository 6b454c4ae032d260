#include "requestparser.h"

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>

namespace beast = boost::beast;
namespace http = beast::http;

namespace Front {

TRequestParser::TRequestParser()
{
    header_limit(std::uint32_t(MaxHead));
    body_limit(std::uint64_t(MaxBody));
}

void TRequestParser::on_field_impl(http::field name, beast::string_view nameString, beast::string_view value, beast::error_code& ec)
{
    // The parser has read this field's line and one byte past its end,
    // all in one piece of memory, so that it could tell a fold: the byte
    // after the first line end says it here too, whatever the value
    // became.
    const char* end = nameString.data() + nameString.size();
    while (*end != '\r')
        ++end;
    if (end[2] == ' ' || end[2] == '\t') {
        ec = http::error::bad_value;
        return;
    }
    if (name == http::field::content_length) {
        // One length, in digits: Beast takes equal lengths twice and a
        // list of them, which another reader may count otherwise.
        const bool digits = std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || get().count(http::field::content_length) > 0) {
            ec = http::error::bad_content_length;
            return;
        }
    } else if (name == http::field::transfer_encoding) {
        // A coding before chunked would leave a body in a form the board
        // cannot read; without chunked last, the body's end is the
        // connection's, which a request cannot have.
        if (!beast::iequals(value, "chunked")) {
            ec = http::error::bad_transfer_encoding;
            return;
        }
    }
    get().insert(name, nameString, value);
}

std::optional<TRefusal> readRefusal(const beast::error_code& ec)
{
    if (ec.category() != http::make_error_code(http::error::end_of_stream).category())
        return std::nullopt; // the connection ended, failed or timed out
    switch (http::error(ec.value())) {
    case http::error::end_of_stream:
    case http::error::partial_message:
        return std::nullopt;
    case http::error::header_limit:
    case http::error::buffer_overflow:
        return TRefusal { 431, "the request's head is over 16 KiB" };
    case http::error::body_limit:
        return TRefusal { 413, "the body is over 64 KiB" };
    case http::error::bad_content_length:
        return TRefusal { 400, "the request needs one Content-Length, a number, and no chunking beside it" };
    case http::error::bad_transfer_encoding:
        return TRefusal { 400, "the only Transfer-Encoding taken is chunked, alone and without a Content-Length" };
    default:
        return TRefusal { 400, "the request's head does not parse" };
    }
}

TChecked check(const http::request<http::string_body>& request)
{
    if (request.find(http::field::upgrade) == request.end())
        return {};
    if (request.target() == LivePath && beast::websocket::is_upgrade(request))
        return { TKind::Live, std::nullopt };
    return { TKind::Plain, TRefusal { 400, QByteArray("an upgrade is taken on ") + LivePath + " only, as a WebSocket handshake" } };
}

TFrontRequest take(http::request<http::string_body>& request, const QByteArray& client)
{
    TFrontRequest taken;
    const beast::string_view method = request.method_string();
    taken.method = QByteArray(method.data(), qsizetype(method.size()));
    const beast::string_view target = request.target();
    // Decoded as Qt decodes a URL's path (%20 is a space), the query kept
    // apart.
    const QUrl url = QUrl::fromEncoded(QByteArray(target.data(), qsizetype(target.size())));
    taken.path = url.path().toUtf8();
    taken.query = url.query(QUrl::FullyEncoded).toUtf8();
    taken.body = QByteArray(request.body().data(), qsizetype(request.body().size()));
    const auto field = [&](http::field name) {
        const auto it = request.find(name);
        return it == request.end() ? QByteArray() : QByteArray(it->value().data(), qsizetype(it->value().size()));
    };
    taken.authorization = field(http::field::authorization);
    taken.host = field(http::field::host);
    taken.origin = field(http::field::origin);
    taken.contentType = field(http::field::content_type);
    taken.client = client;
    return taken;
}

TFrontAnswer refusalAnswer(const TRefusal& refusal)
{
    const QJsonObject body { { QStringLiteral("error"), QString::fromUtf8(refusal.message) }, { QStringLiteral("field"), QString() } };
    return { refusal.status, "application/json", QJsonDocument(body).toJson(QJsonDocument::Compact), {} };
}

}
