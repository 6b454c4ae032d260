#pragma once

#include "frontmessage.h"

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <optional>

namespace Front {

constexpr std::size_t MaxHead = 16 * 1024;
constexpr std::size_t MaxBody = 64 * 1024;
inline constexpr char LivePath[] = "/api/live";

// Beast's request parser with the limits of the front, and refusing what
// it lets through but two readers of the same bytes may take apart
// differently (RFC 9112 allows a server to refuse each): a second
// Content-Length even if equal, a field folded over lines, and a
// Transfer-Encoding other than chunked alone.
class TRequestParser : public boost::beast::http::request_parser<boost::beast::http::string_body>
{
public:
    TRequestParser();

private:
    void on_field_impl(boost::beast::http::field name, boost::beast::string_view nameString,
                       boost::beast::string_view value, boost::beast::error_code& ec) override;
};

// A refusal: its status and what it says; the connection is closed
// after it.
struct TRefusal
{
    int status;
    QByteArray message;
};

// The refusal for a request that did not parse; none for a connection
// that ended or timed out, which is closed without an answer.
std::optional<TRefusal> readRefusal(const boost::beast::error_code& ec);

// How a parsed request goes on.
enum class TKind { Plain, Live };
struct TChecked
{
    TKind kind { TKind::Plain };
    std::optional<TRefusal> refusal;
};
// Upgrades are taken on the live path only, and only as a whole WebSocket
// handshake.
TChecked check(const boost::beast::http::request<boost::beast::http::string_body>& request);

// The request as the board reads it.
TFrontRequest take(boost::beast::http::request<boost::beast::http::string_body>& request, const QByteArray& client);

// A refusal as an answer, in the board's error shape.
TFrontAnswer refusalAnswer(const TRefusal& refusal);

}
