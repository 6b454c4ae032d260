#pragma once

#include <panneau/inputdrop.h>
#include <panneau/ledtypes.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

namespace Panneau {
namespace Leds {

// What an input takes: the protocol, its universes and the strand's bytes.
struct InputSettings
{
    Protocol protocol { Protocol::Ddp };
    // E1.31: the first universe; Art-Net: the first port-address.
    int startUniverse { 1 };
    int channelsPerUniverse { 510 };
    // Three a LED.
    int frameBytes { 0 };
    // A source not heard for this long is let go.
    int timeoutMs { 2500 };
};

// A stream that began (a source holds the input, or another took it over)
// or ended (the input is free again: timed out or terminated).
struct StreamEvent
{
    enum Kind { Started, Stopped };
    Kind kind { Started };
    QString source;
    // Stopped: "timeout" or "terminated"; started: "first" or "priority".
    QString reason;
};

// The source that holds an input.
struct InputSource
{
    // DDP and Art-Net: the sender's address and port; E1.31: its CID.
    QString id;
    // E1.31's source name; the sender otherwise.
    QString name;
    QString sender;
    int priority { 0 };
};

// The frames of one input, from its datagrams, without a socket or a
// clock of its own: what the protocols say a receiver keeps (the source
// that holds, E1.31's priorities and sequences, the universes of a frame,
// synchronization), as a plain object that tests drive by hand. Every
// datagram is counted, as taken or by why it was dropped; what it keeps
// is bounded by its settings, whoever sends.
class FrameReceiver
{
public:
    // Sources an E1.31 input keeps track of; more are dropped.
    static constexpr int MaxSources = 16;
    // Art-Net nodes show each universe as it comes again after this long
    // without an ArtSync.
    static constexpr int ArtSyncTimeoutMs = 4000;

    explicit FrameReceiver(const InputSettings& settings);

    const InputSettings& settings() const { return FSettings; }
    // One datagram from `sender` (its address and port) at `nowMs`.
    InputDrop take(const QByteArray& datagram, const QString& sender, qint64 nowMs);
    // Lets go of the sources not heard since `nowMs` minus the timeout.
    void expire(qint64 nowMs);
    // When the next source would time out; -1 while there is none.
    qint64 nextExpiry() const;

    // Whether a frame was completed since the last takeFrame().
    bool hasFrame() const { return FFrameReady; }
    // The newest complete frame (frameBytes long).
    QByteArray takeFrame();
    // What happened since the last call, in order.
    QList<StreamEvent> takeEvents();

    bool holding() const { return FHolder >= 0; }
    InputSource holder() const;
    qint64 packets() const { return FPackets; }
    qint64 frames() const { return FFrames; }
    qint64 drops(InputDrop reason) const { return FDrops[std::size_t(reason)]; }

private:
    struct Source
    {
        InputSource info;
        qint64 lastSeen { 0 };
        // The universe whose sync packets show its data (0: none).
        int syncUniverse { 0 };
        // The last sequence taken per universe of the input, then of the
        // sync universe; -1: none yet.
        QList<int> sequences;
    };

    InputDrop takeDdp(const QByteArray& datagram, const QString& sender, qint64 nowMs);
    InputDrop takeE131(const QByteArray& datagram, const QString& sender, qint64 nowMs);
    InputDrop takeArtNet(const QByteArray& datagram, const QString& sender, qint64 nowMs);
    // The sender's source for DDP and Art-Net: the first holds until it
    // stops; -1 for any other.
    int firstSender(const QString& sender, qint64 nowMs);
    int findSource(const QString& id) const;
    void removeSource(int index, const QString& reason);
    // The source of the highest priority takes the input, or none.
    void chooseHolder(const QString& reason);
    int universeCount() const;
    // Puts `data` at `offset` of the frame in the making.
    void place(qsizetype offset, const QByteArray& data);
    void completeFrame();
    InputDrop count(InputDrop drop);

    InputSettings FSettings;
    QList<Source> FSources;
    int FHolder { -1 };
    QByteArray FPending;
    QByteArray FFrame;
    bool FFrameReady { false };
    // The universes of the frame in the making that came since the last
    // frame.
    QList<bool> FReceived;
    bool FWaitingForSync { false };
    qint64 FLastArtSync { -1 };
    QList<StreamEvent> FEvents;
    qint64 FPackets { 0 };
    qint64 FFrames { 0 };
    std::array<qint64, InputDropCount> FDrops {};
};

}
}
