#pragma once

#include "front.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <string>

class THttpSession;
class TLiveSession;

// What the front's sessions share. Everything but Io's queue is touched
// on the front's thread only.
struct TFrontCore
{
    TFrontCore(TFrontOptions options, QObject* receiver, TFront::THandlers handlers)
        : Options(options)
        , Receiver(receiver)
        , Handlers(std::move(handlers))
    {
    }

    // Runs `call` on the board's thread. The calls wait in a queue of
    // the front's own under a lock, Qt's event only wakes the board: the
    // hand-over is then plain to see, to a reader and to ThreadSanitizer,
    // which cannot see through Qt's uninstrumented locks.
    void ToBoard(std::function<void()> call)
    {
        bool wake = false;
        {
            const std::lock_guard<std::mutex> lock(BoardLock);
            wake = BoardCalls.empty();
            BoardCalls.push_back(std::move(call));
        }
        if (wake)
            QMetaObject::invokeMethod(Receiver, [this] { RunBoardCalls(); }, Qt::QueuedConnection);
    }
    void RunBoardCalls()
    {
        std::deque<std::function<void()>> calls;
        {
            const std::lock_guard<std::mutex> lock(BoardLock);
            calls.swap(BoardCalls);
        }
        for (const std::function<void()>& call : calls)
            call();
    }
    // Counts a connection from `address`, making room for it when the
    // front is full; false when there is none to make.
    bool Admit(const std::string& address);
    void Release(const std::string& address);

    const TFrontOptions Options;
    // Outlives the front's thread, which its owner ends first.
    QObject* const Receiver;
    const TFront::THandlers Handlers;
    std::mutex BoardLock;
    std::deque<std::function<void()>> BoardCalls;
    quint64 NextId { 1 };
    int Connections { 0 };
    std::map<std::string, int> PerAddress;
    std::map<quint64, std::shared_ptr<THttpSession>> Http;
    std::map<quint64, std::shared_ptr<TLiveSession>> Live;
    // Live clients that want frames, and how many times one began to:
    // read by the board's thread to know whether to make frames at all,
    // and when to send one that has not changed.
    std::atomic<int> FrameClients { 0 };
    std::atomic<quint64> FrameAsks { 0 };
    // Declared after what its handlers' sessions touch when it ends.
    boost::asio::io_context Io { 1 };
    boost::asio::ip::tcp::acceptor Acceptor { Io };
    boost::asio::steady_timer AcceptPause { Io };
};

// A connection's place among the front's, given back when it ends.
class TFrontSlot
{
public:
    TFrontSlot(TFrontCore& core, std::string address) : FCore(&core), FAddress(std::move(address)) {}
    TFrontSlot(TFrontSlot&& other) noexcept : FCore(other.FCore), FAddress(std::move(other.FAddress)) { other.FCore = nullptr; }
    TFrontSlot(const TFrontSlot&) = delete;
    TFrontSlot& operator=(const TFrontSlot&) = delete;
    TFrontSlot& operator=(TFrontSlot&&) = delete;
    ~TFrontSlot() { Reset(); }
    void Reset()
    {
        if (FCore)
            FCore->Release(FAddress);
        FCore = nullptr;
    }
    bool Held() const { return FCore != nullptr; }
    const std::string& Address() const { return FAddress; }

private:
    TFrontCore* FCore;
    std::string FAddress;
};
