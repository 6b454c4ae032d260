#pragma once

#include "ledsocket_p.h"

#include <panneau/pixeloutput.h>
#include <panneau/ledframe.h>
#include <panneau/strandlayout.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTimer>

class TPixelOutputPrivate
{
    Q_DECLARE_PUBLIC(TPixelOutput)
public:
    explicit TPixelOutputPrivate(TPixelOutput* q);

    // The spots under the strand, the region given or the whole board.
    const QList<QPoint>& spots();
    QByteArray frame();
    // The datagrams of `frame` and where each goes.
    QList<QByteArray> encode(const QByteArray& frame, quint8 options) const;
    QHostAddress destination(int datagram, int count) const;
    quint16 destinationPort() const;
    bool sendAll(const QList<QByteArray>& datagrams, QString* error);
    // E1.31 asks a source that stops to say so, three times.
    void terminate();
    void updateTimer();
    qint64 intervalNs() const;
    void scheduleNext();
    // The timer's sample: the frame, and how late it went.
    void tick();
    // Sends the frame if it is due; whether one went out.
    bool sampleFrame();
    void resolve();
    void fail(const QString& message);
    QUuid effectiveCid() const;
    bool attached() const { return state && owner; }

    TPixelOutput* q_ptr;
    QPointer<QObject> owner;
    const TPanelState* state { nullptr };

    Panneau::Leds::Protocol protocol { Panneau::Leds::Protocol::Ddp };
    QString host;
    int port { 0 };
    bool enabled { true };
    int fps { TPixelOutput::DefaultFps };
    Panneau::Leds::FrameOptions frameOptions;
    Panneau::Leds::StrandLayout layout;
    int startUniverse { 1 };
    int channelsPerUniverse { 510 };
    int priority { 100 };
    int syncUniverse { 0 };
    bool artSync { false };
    bool multicast { false };
    QString sourceName;
    QUuid cid;

    // The spots as last worked out, and for which layout.
    Panneau::Leds::StrandLayout spotsLayout;
    QList<QPoint> spotsCache;
    bool spotsValid { false };

    QTimer timer;
    QElapsedTimer clock;
    // When the next sample is due, on `clock`.
    qint64 due { 0 };
    qint64 late { 0 };
    qint64 maxLatenessNs { 0 };
    QElapsedTimer sinceSent;
    QByteArray lastSent;
    bool sentAny { false };
    TLedSocket socket;
    QHostAddress address;
    int lookup { -1 };
    QString lookupError;
    int ddpSequence { 1 };
    quint8 sequence { 0 };

    qint64 sent { 0 };
    qint64 skipped { 0 };
    QString lastError;
    bool failing { false };
};
