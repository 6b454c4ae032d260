// Reads any bytes as what one connection sends panneau-board: requests
// read by the front's parser (Beast's, with the board's limits and
// refusals) in pieces cut at random places, as the network cuts them,
// then routed through the board's server to a real board. None may
// crash; the requests and the refusal read in pieces must be those read
// in one piece, since the place of a cut is no part of a request (but for
// a head that the input's end cuts short: Beast may have found a fault in
// it or not yet, and either way the connection ends); every request is
// answered once, with a status and, for JSON, a body that parses.

#include <boardfile.h>
#include <boardserver.h>
#include <front/requestparser.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "board_front_fuzzer: %s\n", what);
    std::abort();
}

// A connection's bytes, given out in pieces of random sizes (or whole).
class TPieces
{
public:
    TPieces(const char* data, std::size_t size, unsigned seed, bool cut) : FData(data), FSize(size), FRandom(seed), FCut(cut) {}

    template <typename Buffers>
    std::size_t read_some(const Buffers& buffers)
    {
        boost::system::error_code ec;
        const std::size_t n = read_some(buffers, ec);
        if (ec)
            Fail("read_some without an error code");
        return n;
    }
    template <typename Buffers>
    std::size_t read_some(const Buffers& buffers, boost::system::error_code& ec)
    {
        if (FAt == FSize) {
            ec = boost::asio::error::eof;
            return 0;
        }
        ec = {};
        const std::size_t piece = FCut ? 1 + FRandom() % 97 : FSize - FAt;
        const std::size_t n = boost::asio::buffer_copy(buffers, boost::asio::buffer(FData + FAt, std::min(piece, FSize - FAt)));
        FAt += n;
        return n;
    }

private:
    const char* FData;
    std::size_t FSize;
    std::size_t FAt { 0 };
    std::minstd_rand FRandom;
    bool FCut;
};

struct TRead
{
    std::vector<TFrontRequest> Requests;
    int Refusal { 0 };
    bool Live { false };
};

// What the front's connection does with the bytes, its timeouts aside:
// a head, its check, its body, the request; then the next one while the
// connection is kept alive.
TRead ReadAll(TPieces stream)
{
    TRead read;
    beast::flat_buffer buffer(2 * Front::MaxHead);
    for (;;) {
        Front::TRequestParser parser;
        boost::system::error_code ec;
        http::read_header(stream, buffer, parser, ec);
        if (!ec) {
            const Front::TChecked checked = Front::check(parser.get());
            if (checked.refusal) {
                read.Refusal = checked.refusal->status;
                return read;
            }
            if (checked.kind == Front::TKind::Live) {
                read.Live = true;
                return read;
            }
            if (!parser.is_done())
                http::read(stream, buffer, parser, ec);
        }
        if (ec) {
            const std::optional<Front::TRefusal> refusal = Front::readRefusal(ec);
            read.Refusal = refusal ? refusal->status : 0;
            return read;
        }
        const bool keepAlive = parser.get().keep_alive();
        http::request<http::string_body> request = parser.release();
        read.Requests.push_back(Front::take(request, "127.0.0.1"));
        if (!keepAlive)
            return read;
    }
}

bool Same(const TFrontRequest& a, const TFrontRequest& b)
{
    return a.method == b.method && a.path == b.path && a.body == b.body && a.authorization == b.authorization;
}

struct TBoardUnderTest
{
    // The state in memory's file system where there is one: the board
    // flushes each write to the disk.
    TBoardUnderTest()
        : Board(BoardFile::defaultBoard(), TStateStore(QDir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                                                           .filePath(QStringLiteral("board_front_fuzzer.json"))))
        , Server(Board, {})
    {
        Board.load();
    }
    TBoard Board;
    TBoardServer Server;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "board_front_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    static TBoardUnderTest board;
    if (size < 1)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data) + 1;
    const TRead whole = ReadAll(TPieces(bytes, size - 1, 0, false));
    const TRead cut = ReadAll(TPieces(bytes, size - 1, data[0], true));
    if (whole.Requests.size() != cut.Requests.size() || whole.Live != cut.Live)
        Fail("the cuts changed what was read");
    if (whole.Refusal != 0 && cut.Refusal != 0 && whole.Refusal != cut.Refusal)
        Fail("the cuts changed the refusal");
    for (std::size_t i = 0; i < whole.Requests.size(); ++i) {
        if (!Same(whole.Requests[i], cut.Requests[i]))
            Fail("the cuts changed a request");
    }
    if (whole.Refusal != 0 && whole.Refusal != 400 && whole.Refusal != 413 && whole.Refusal != 431)
        Fail("a refusal that is not 400, 413 or 431");
    for (const TFrontRequest& request : whole.Requests) {
        if (request.body.size() > qsizetype(Front::MaxBody))
            Fail("a body over the limit");
        int answers = 0;
        board.Server.handle(request, [&answers](const TFrontAnswer& answer) {
            ++answers;
            if (answer.status < 200 || answer.status > 599)
                Fail("an answer without a status");
            if (answer.contentType == "application/json" && QJsonDocument::fromJson(answer.body).isNull())
                Fail("a JSON answer that does not parse");
        });
        // A change is answered once the state file holds it.
        const QDeadlineTimer deadline(5000);
        while (answers == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        if (answers != 1)
            Fail("a request not answered once");
    }
    return 0;
}
