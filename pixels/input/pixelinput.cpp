/*
 * Listens on a UDP socket and turns what arrives into Qt signals. read() passes datagrams to the
 * FrameReceiver with the sender's address and the time, then deliver() emits the stream events and
 * the latest frame that came of them. A timer runs deliver() too, so that a stream's end is told
 * even when no more datagrams come. listen() must succeed before anything is received.
 */
#include <panneau/pixelinput.h>

#include <panneau/artnet.h>
#include <panneau/ddp.h>
#include <panneau/e131.h>
#include <panneau/e131reader.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>
#include <QVariant>

using namespace Panneau::Leds;

namespace {
// More than any of the protocols allows, so that a longer datagram is
// read as long enough to be dropped as oversized.
constexpr qint64 MaxDatagramSize = 2048;
}

class TPixelInputPrivate
{
public:
    TPixelInputPrivate(TPixelInput* q, const InputSettings& settings)
        : q(q)
        , receiver(settings)
    {
        // The one clock for all the times given to the receiver; it must not be restarted while
        // sources are remembered.
        clock.start();
        // Fires once, as deliver() sets it anew each time for the source that expires next.
        expiry.setSingleShot(true);
        QObject::connect(&expiry, &QTimer::timeout, q, [this] {
            receiver.expire(clock.elapsed());
            deliver();
        });
        QObject::connect(&socket, &QUdpSocket::readyRead, q, [this] { read(); });
    }

    void read()
    {
        // The limit gives the rest of the program its turn under heavy traffic. Frames completed
        // within one batch replace each other, so deliver() emits the latest alone.
        for (int n = 0; n < TPixelInput::MaxDatagramsAtOnce && socket.hasPendingDatagrams(); ++n) {
            const QNetworkDatagram datagram = socket.receiveDatagram(MaxDatagramSize);
            if (!datagram.isValid())
                break;
            // The port is part of the text, and for DDP and Art-Net this text is the source's
            // identity: the same machine sending from another port is another source.
            const QString sender = QStringLiteral("%1:%2").arg(datagram.senderAddress().toString()).arg(datagram.senderPort());
            receiver.take(datagram.data(), sender, clock.elapsed());
        }
        deliver();
        // What was left for the next turn of the event loop.
        if (socket.hasPendingDatagrams())
            QTimer::singleShot(0, q, [this] { read(); });
    }

    // Emits what the receiver has gathered, stream events before the frame, so a listener hears of
    // a stream before its first picture.
    void deliver()
    {
        const bool wasHolding = holding;
        for (const StreamEvent& event : receiver.takeEvents()) {
            if (event.kind == StreamEvent::Started)
                emit q->streamStarted(event.source, event.reason);
            else
                emit q->streamStopped(event.reason);
        }
        // Set after the stream signals and before the frame's: a slot on streamStarted() still
        // sees the old isHolding(), one on frameReceived() the new.
        holding = receiver.holding();
        if (receiver.hasFrame() && holding)
            emit q->frameReceived(receiver.takeFrame());
        if (holding != wasHolding)
            emit q->streamChanged();
        const qint64 next = receiver.nextExpiry();
        // With the expiry at 2500 and the clock at 2000, this waits 501 ms; the extra one makes
        // sure the time has come. The wait is cut to a minute at most, and firing early does no
        // more than set the timer again.
        if (next >= 0)
            expiry.start(int(qBound<qint64>(0, next - clock.elapsed() + 1, qint64(60000))));
        else
            expiry.stop();
    }

    TPixelInput* const q;
    FrameReceiver receiver;
    QUdpSocket socket;
    QTimer expiry;
    QElapsedTimer clock;
    QString error;
    bool holding { false };
};

TPixelInput::TPixelInput(const InputSettings& settings, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<TPixelInputPrivate>(this, settings))
{
}

// Defined here, where TPixelInputPrivate is complete, as the unique_ptr needs to delete it.
TPixelInput::~TPixelInput() = default;

// Binds the socket and, for multicast, joins the groups of the universes a frame spans. Port 0
// picks the protocol's own. With multicast, the address tells which network interface to join on
// rather than what to bind to.
bool TPixelInput::listen(const QHostAddress& address, quint16 port, bool multicast)
{
    const Protocol protocol = d->receiver.settings().protocol;
    if (port == 0)
        port = protocol == Protocol::Ddp ? Ddp::Port : protocol == Protocol::E131 ? E131::Port : ArtNet::Port;
    // Keeps, logs and signals the reason, and returns false so that callers can return it
    // directly.
    const auto refuse = [this](const QString& why) {
        d->error = why;
        qWarning("TPixelInput: %s", qUtf8Printable(why));
        emit errorOccurred(why);
        return false;
    };
    if (multicast && protocol != Protocol::E131)
        return refuse(QStringLiteral("multicast is for E1.31 only"));
    const QHostAddress bound = multicast ? QHostAddress(QHostAddress::AnyIPv4) : address;
    // Sharing the port lets several programs on one machine take the same multicast.
    if (!d->socket.bind(bound, port, multicast ? QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint : QUdpSocket::DefaultForPlatform))
        return refuse(QStringLiteral("cannot listen on %1 port %2: %3").arg(address.toString()).arg(port).arg(d->socket.errorString()));
    // Room for a few frames of a large board between two reads.
    d->socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(1 << 20));
    if (multicast) {
        QNetworkInterface found;
        for (const QNetworkInterface& candidate : QNetworkInterface::allInterfaces()) {
            for (const QNetworkAddressEntry& entry : candidate.addressEntries()) {
                if (entry.ip() == address)
                    found = candidate;
            }
        }
        if (!found.isValid())
            return refuse(QStringLiteral("no network interface has the address %1 to take multicast on").arg(address.toString()));
        const InputSettings& s = d->receiver.settings();
        const int universes = E131::universeCount(s.frameBytes, s.channelsPerUniverse);
        // Each universe has a group of its own, so a single failed join refuses the whole call.
        for (int u = 0; u < universes; ++u) {
            const QHostAddress group = E131::multicastAddress(s.startUniverse + u);
            if (!d->socket.joinMulticastGroup(group, found))
                return refuse(QStringLiteral("cannot join %1 on %2: %3").arg(group.toString(), found.name(), d->socket.errorString()));
        }
    }
    return true;
}

quint16 TPixelInput::localPort() const
{
    return d->socket.localPort();
}

// The last refusal's reason; a later success does not clear it.
QString TPixelInput::errorString() const
{
    return d->error;
}

// The state as deliver() last told it, so it agrees with streamChanged() rather than with the
// receiver at this instant.
bool TPixelInput::isHolding() const
{
    return d->holding;
}

const FrameReceiver& TPixelInput::receiver() const
{
    return d->receiver;
}
