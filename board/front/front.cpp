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

void Accept(TFrontCore& core)
{
    core.Acceptor.async_accept([&core](boost::system::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted)
            return;
        if (ec) {
            core.AcceptPause.expires_after(AcceptPause);
            core.AcceptPause.async_wait([&core](boost::system::error_code waited) {
                if (!waited)
                    Accept(core);
            });
            return;
        }
        boost::system::error_code peerError;
        const tcp::endpoint peer = socket.remote_endpoint(peerError);
        if (!peerError) {
            std::string address = peer.address().to_string();
            if (core.Admit(address)) {
                const quint64 id = core.NextId++;
                auto session = std::make_shared<THttpSession>(core, id, std::move(socket), TFrontSlot(core, std::move(address)));
                core.Http.emplace(id, session);
                session->Start();
            }
        }
        // A socket not admitted is closed as it goes out of scope.
        Accept(core);
    });
}

}

bool TFrontCore::Admit(const std::string& address)
{
    // Only addresses with a connection are kept, so that refused ones
    // from many addresses leave nothing behind.
    const auto it = PerAddress.find(address);
    if (it != PerAddress.end() && it->second >= Options.MaxPerAddress)
        return false;
    if (Connections >= Options.MaxConnections) {
        // The connection that has waited longest for a request makes room:
        // it has had its time, and the front keeps answering whoever sends
        // one.
        THttpSession* oldest = nullptr;
        for (const auto& [id, session] : Http) {
            if (session->Idle() && (!oldest || session->IdleSince() < oldest->IdleSince()))
                oldest = session.get();
        }
        if (!oldest)
            return false;
        oldest->Evict();
    }
    ++Connections;
    ++PerAddress[address];
    return true;
}

void TFrontCore::Release(const std::string& address)
{
    --Connections;
    const auto it = PerAddress.find(address);
    if (it != PerAddress.end() && --it->second <= 0)
        PerAddress.erase(it);
}

TFront::TFront(TFrontOptions options, QObject* receiver, THandlers handlers)
    : FCore(std::make_unique<TFrontCore>(options, receiver, std::move(handlers)))
{
}

TFront::~TFront()
{
    if (FThread.joinable()) {
        FCore->Io.stop();
        FThread.join();
    }
    // The sessions go while the context they belong to is still there.
    FCore->Http.clear();
    FCore->Live.clear();
}

namespace {

// Why a listening socket cannot be had, and what to do.
QString ListenError(const boost::system::error_code& ec)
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

quint16 TFront::Listen(const QHostAddress& address, quint16 port, QString* error)
{
    boost::system::error_code ec;
    const auto fail = [&] {
        if (error)
            *error = ListenError(ec);
        return quint16(0);
    };
    const asio::ip::address ip = asio::ip::make_address(address.toString().toStdString(), ec);
    if (ec)
        return fail();
    const tcp::endpoint endpoint(ip, port);
    FCore->Acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        FCore->Acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        FCore->Acceptor.bind(endpoint, ec);
    if (!ec)
        FCore->Acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return fail();
    const quint16 bound = FCore->Acceptor.local_endpoint(ec).port();
    if (ec)
        return fail();
    Accept(*FCore);
    try {
        FThread = std::thread([core = FCore.get()] {
            // A handler's failure ends that connection, not the front: Beast
            // reports errors as codes, and what throws (memory) is caught here.
            for (;;) {
                try {
                    core->Io.run();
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

void TFront::Answer(quint64 connection, TFrontAnswer answer)
{
    asio::post(FCore->Io, [core = FCore.get(), connection, answer = std::move(answer)] {
        const auto it = core->Http.find(connection);
        if (it != core->Http.end())
            it->second->Answer(answer);
    });
}

void TFront::Join(quint64 live, QByteArray hello)
{
    asio::post(FCore->Io, [core = FCore.get(), live, hello = std::move(hello)] {
        const auto it = core->Live.find(live);
        if (it != core->Live.end())
            it->second->Join(std::make_shared<const std::string>(hello.toStdString()));
    });
}

void TFront::Reject(quint64 live)
{
    asio::post(FCore->Io, [core = FCore.get(), live] {
        const auto it = core->Live.find(live);
        if (it != core->Live.end())
            it->second->Reject();
    });
}

void TFront::Broadcast(const QByteArray& text)
{
    asio::post(FCore->Io, [core = FCore.get(), text = std::make_shared<const std::string>(text.toStdString())] {
        for (const auto& [id, session] : core->Live)
            session->Send(text);
    });
}

void TFront::BroadcastFrame(const QByteArray& frame)
{
    asio::post(FCore->Io, [core = FCore.get(), frame = std::make_shared<const std::string>(frame.toStdString())] {
        for (const auto& [id, session] : core->Live)
            session->SendFrame(frame);
    });
}

int TFront::FrameClients() const
{
    return FCore->FrameClients.load();
}

quint64 TFront::FrameAsks() const
{
    return FCore->FrameAsks.load();
}
