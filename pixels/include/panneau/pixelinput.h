#pragma once

#include <panneau/framereceiver.h>

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>

class TPixelInputPrivate;

// Receives frames of real LEDs' kind over DDP, E1.31 or Art-Net on a
// QUdpSocket, for a board to show what lighting software sends:
//
//     TPixelInput input({ Protocol::Ddp, 1, 510, 64 * 64 * 3 });
//     connect(&input, &TPixelInput::frameReceived, …);
//     input.listen(QHostAddress::LocalHost, 0);
//
// The protocols have no authentication: anyone who reaches the port may
// send. Every datagram is counted by its FrameReceiver, as taken or by why
// it was dropped; frames that arrive together show once, the newest.
class TPixelInput : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool holding READ isHolding NOTIFY streamChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorOccurred)

public:
    // Datagrams read at a time before the event loop runs again, so that a
    // flood never keeps the board from its other work.
    static constexpr int MaxDatagramsAtOnce = 256;

    explicit TPixelInput(const Panneau::Leds::InputSettings& settings, QObject* parent = nullptr);
    ~TPixelInput() override;

    // Listens on `address` and `port` (0: the protocol's own). With
    // `multicast` (E1.31), it takes its universes' groups 239.255.hi.lo on
    // the interface that has `address`, and so listens on the port of
    // every address. False, with errorString() and errorOccurred(), when
    // the socket cannot be had.
    bool listen(const QHostAddress& address, quint16 port = 0, bool multicast = false);
    // The port it listens on; 0 before listen().
    quint16 localPort() const;
    QString errorString() const;

    bool isHolding() const;
    const Panneau::Leds::FrameReceiver& receiver() const;

signals:
    // The newest frame: the strand's bytes, three a LED.
    void frameReceived(const QByteArray& rgb);
    // A source holds the input now (the first, or one of a higher priority).
    void streamStarted(const QString& source, const QString& reason);
    // No source holds it any more: "timeout" or "terminated".
    void streamStopped(const QString& reason);
    void streamChanged();
    void errorOccurred(const QString& error);

private:
    friend class TPixelInputPrivate;
    std::unique_ptr<TPixelInputPrivate> const d;
};
