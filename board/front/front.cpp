#include "front.h"

#include "frontcore_p.h"
#include "httpsession.h"
#include "livesession.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <system_error>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// When the process is out of file descriptors, accepting again at once
// would only fail again, as fast as it can.
constexpr std::chrono::milliseconds AcceptPause { 100 };

void accept(TFrontCore& core)
{
    core.acceptor.async_accept([&core](boost::system::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted)
            return;
        if (ec) {
            core.acceptPause.expires_after(AcceptPause);
            core.acceptPause.async_wait([&core](boost::system::error_code waited) {
                if (!waited)
                    accept(core);
            });
            return;
        }
        boost::system::error_code peerError;
        const tcp::endpoint peer = socket.remote_endpoint(peerError);
        if (!peerError) {
            std::string address = peer.address().to_string();
            if (core.admit(address)) {
                const quint64 id = core.nextId++;
                auto session = std::make_shared<THttpSession>(core, id, std::move(socket), TFrontSlot(core, std::move(address)));
                core.http.emplace(id, session);
                session->start();
            }
        }
        // A socket not admitted is closed as it goes out of scope.
        accept(core);
    });
}

}

bool TFrontCore::admit(const std::string& address)
{
    // Only addresses with a connection are kept, so that refused ones
    // from many addresses leave nothing behind.
    const auto it = perAddress.find(address);
    if (it != perAddress.end() && it->second >= options.maxPerAddress)
        return false;
    if (connections >= options.maxConnections) {
        // The connection that has waited longest for a request makes room:
        // it has had its time, and the front keeps answering whoever sends
        // one.
        THttpSession* oldest = nullptr;
        for (const auto& [id, session] : http) {
            if (session->idle() && (!oldest || session->idleSince() < oldest->idleSince()))
                oldest = session.get();
        }
        if (!oldest)
            return false;
        oldest->evict();
    }
    ++connections;
    ++perAddress[address];
    return true;
}

void TFrontCore::release(const std::string& address)
{
    --connections;
    const auto it = perAddress.find(address);
    if (it != perAddress.end() && --it->second <= 0)
        perAddress.erase(it);
}

TFront::TFront(TFrontOptions options, QObject* receiver, THandlers handlers)
    : FCore(std::make_unique<TFrontCore>(options, receiver, std::move(handlers)))
{
}

TFront::~TFront()
{
    if (FThread.joinable()) {
        FCore->io.stop();
        FThread.join();
    }
    // The sessions go while the context they belong to is still there.
    FCore->http.clear();
    FCore->live.clear();
}

namespace {

// Why a listening socket cannot be had, and what to do.
QString listenError(const boost::system::error_code& ec)
{
    if (ec == asio::error::address_in_use)
        return QStringLiteral("the address is in use, by another panneau-board or another program: stop it, or give --listen another port");
    if (ec == asio::error::access_denied)
        return QStringLiteral("permission denied (a port below 1024 needs privileges): give --listen a port from 1024 up");
    if (ec == boost::system::errc::address_not_available)
        return QStringLiteral("this machine has no such address: give --listen one of its own, or 0.0.0.0 for all");
    return QString::fromStdString(ec.message());
}

}

quint16 TFront::listen(const QHostAddress& address, quint16 port, QString* error)
{
    boost::system::error_code ec;
    const auto fail = [&] {
        if (error)
            *error = listenError(ec);
        return quint16(0);
    };
    const asio::ip::address ip = asio::ip::make_address(address.toString().toStdString(), ec);
    if (ec)
        return fail();
    const tcp::endpoint endpoint(ip, port);
    FCore->acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        FCore->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        FCore->acceptor.bind(endpoint, ec);
    if (!ec)
        FCore->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return fail();
    const quint16 bound = FCore->acceptor.local_endpoint(ec).port();
    if (ec)
        return fail();
    accept(*FCore);
    try {
        FThread = std::thread([core = FCore.get()] {
            // A handler's failure ends that connection, not the front: Beast
            // reports errors as codes, and what throws (memory) is caught here.
            for (;;) {
                try {
                    core->io.run();
                    return;
                } catch (...) {
                }
            }
        });
    } catch (const std::system_error& thread) {
        if (error)
            *error = QString::fromLocal8Bit(thread.what());
        return 0;
    }
    return bound;
}

void TFront::answer(quint64 connection, TFrontAnswer answer)
{
    asio::post(FCore->io, [core = FCore.get(), connection, answer = std::move(answer)] {
        const auto it = core->http.find(connection);
        if (it != core->http.end())
            it->second->answer(answer);
    });
}

void TFront::join(quint64 live, QByteArray hello)
{
    asio::post(FCore->io, [core = FCore.get(), live, hello = std::move(hello)] {
        const auto it = core->live.find(live);
        if (it != core->live.end())
            it->second->join(std::make_shared<const std::string>(hello.toStdString()));
    });
}

void TFront::reject(quint64 live)
{
    asio::post(FCore->io, [core = FCore.get(), live] {
        const auto it = core->live.find(live);
        if (it != core->live.end())
            it->second->reject();
    });
}

void TFront::broadcast(const QByteArray& text)
{
    asio::post(FCore->io, [core = FCore.get(), text = std::make_shared<const std::string>(text.toStdString())] {
        for (const auto& [id, session] : core->live)
            session->send(text);
    });
}

void TFront::broadcastFrame(const QByteArray& frame)
{
    asio::post(FCore->io, [core = FCore.get(), frame = std::make_shared<const std::string>(frame.toStdString())] {
        for (const auto& [id, session] : core->live)
            session->sendFrame(frame);
    });
}

int TFront::frameClients() const
{
    return FCore->frameClients.load();
}

quint64 TFront::frameAsks() const
{
    return FCore->frameAsks.load();
}
