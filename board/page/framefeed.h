#pragma once

#include <panneau/valuecolors.h>

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>

class TPanelState;

// The board's picture for the live clients that asked for it: at most
// FramesPerSecond a second, only while one wants it, and only when it
// changed (or a client just began to ask). The picture is read from the
// state the board shows, on the board's thread, and handed to `sink`.
class TFrameFeed : public QObject
{
    Q_OBJECT
public:
    static constexpr int FramesPerSecond = 25;

    struct TSink
    {
        // How many clients want frames, and how many times one began to.
        std::function<int()> clients;
        std::function<quint64()> asks;
        std::function<void(const QByteArray& frame)> send;
    };
    TFrameFeed(const TPanelState& state, TSink sink, QObject* parent = nullptr);

private:
    void tick();

    const TPanelState& FState;
    // The state's value colours, copied at each frame: the renderer's
    // view of the state is the host's alone.
    TValueColors FColors;
    TSink FSink;
    QTimer FTimer;
    QByteArray FLast;
    quint64 FAsks { 0 };
};
