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

// What the front's sessions share. Everything but io's queue is touched
// on the front's thread only.
struct TFrontCore
{
    TFrontCore(TFrontOptions options, QObject* receiver, TFront::THandlers handlers)
        : options(options)
        , receiver(receiver)
        , handlers(std::move(handlers))
    {
    }

    // Runs `call` on the board's thread. The calls wait in a queue of
    // the front's own under a lock, Qt's event only wakes the board: the
    // hand-over is then plain to see, to a reader and to ThreadSanitizer,
    // which cannot see through Qt's uninstrumented locks.
    void toBoard(std::function<void()> call)
    {
        bool wake = false;
        {
            const std::lock_guard<std::mutex> lock(boardLock);
            wake = boardCalls.empty();
            boardCalls.push_back(std::move(call));
        }
        if (wake)
            QMetaObject::invokeMethod(receiver, [this] { runBoardCalls(); }, Qt::QueuedConnection);
    }
    void runBoardCalls()
    {
        std::deque<std::function<void()>> calls;
        {
            const std::lock_guard<std::mutex> lock(boardLock);
            calls.swap(boardCalls);
        }
        for (const std::function<void()>& call : calls)
            call();
    }
    // Counts a connection from `address`, making room for it when the
    // front is full; false when there is none to make.
    bool admit(const std::string& address);
    void release(const std::string& address);

    const TFrontOptions options;
    // Outlives the front's thread, which its owner ends first.
    QObject* const receiver;
    const TFront::THandlers handlers;
    std::mutex boardLock;
    std::deque<std::function<void()>> boardCalls;
    quint64 nextId { 1 };
    int connections { 0 };
    std::map<std::string, int> perAddress;
    std::map<quint64, std::shared_ptr<THttpSession>> http;
    std::map<quint64, std::shared_ptr<TLiveSession>> live;
    // live clients that want frames, and how many times one began to:
    // read by the board's thread to know whether to make frames at all,
    // and when to send one that has not changed.
    std::atomic<int> frameClients { 0 };
    std::atomic<quint64> frameAsks { 0 };
    // Declared after what its handlers' sessions touch when it ends.
    boost::asio::io_context io { 1 };
    boost::asio::ip::tcp::acceptor acceptor { io };
    boost::asio::steady_timer acceptPause { io };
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
    ~TFrontSlot() { reset(); }
    void reset()
    {
        if (FCore)
            FCore->release(FAddress);
        FCore = nullptr;
    }
    bool held() const { return FCore != nullptr; }
    const std::string& address() const { return FAddress; }

private:
    TFrontCore* FCore;
    std::string FAddress;
};
