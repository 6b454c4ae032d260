#include "pixeloutput_p.h"

#include <panneau/artnet.h>
#include <panneau/ddp.h>
#include <panneau/e131.h>

#include <QCoreApplication>
#include <QHostInfo>

#include <cmath>

using namespace Panneau::Leds;

namespace {

// The namespace of the CIDs that outputs make from their names.
const QUuid CidNamespace(0x6f1c2a7e, 0x4b8d, 0x4f0e, 0x9a, 0x51, 0x3c, 0x2d, 0x7e, 0x8b, 0x9f, 0x10);

quint16 DefaultPort(Protocol protocol)
{
    switch (protocol) {
    case Protocol::E131:
        return E131::Port;
    case Protocol::ArtNet:
        return ArtNet::Port;
    case Protocol::Ddp:
        break;
    }
    return Ddp::Port;
}

template <class T>
bool Assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

bool Refuse(const char* what, const QString& range)
{
    qWarning("TPixelOutput: %s must be %s; the value is kept", what, qPrintable(range));
    return false;
}

}

TPixelOutputPrivate::TPixelOutputPrivate(TPixelOutput* q)
    : q_ptr(q)
{
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, q, [this] { tick(); });
}

const QList<QPoint>& TPixelOutputPrivate::spots()
{
    StrandLayout effective = layout;
    if (effective.region.isEmpty() && state)
        effective.region = QRect(0, 0, state->ColCount(), state->RowCount());
    if (!spotsValid || effective != spotsLayout) {
        spotsLayout = effective;
        spotsCache = strandSpots(effective);
        spotsValid = true;
    }
    return spotsCache;
}

QByteArray TPixelOutputPrivate::frame()
{
    if (!attached())
        return {};
    return shapeFrame(spotColors(*state, spots()), frameOptions);
}

QUuid TPixelOutputPrivate::effectiveCid() const
{
    if (!cid.isNull())
        return cid;
    return QUuid::createUuidV5(CidNamespace, QStringLiteral("%1/%2").arg(q_ptr->sourceName()).arg(startUniverse));
}

QList<QByteArray> TPixelOutputPrivate::encode(const QByteArray& frame, quint8 options) const
{
    switch (protocol) {
    case Protocol::E131: {
        const E131::Source source { effectiveCid(), q_ptr->sourceName(), priority, syncUniverse };
        return E131::frameDatagrams(source, startUniverse, channelsPerUniverse, frame, sequence, options);
    }
    case Protocol::ArtNet:
        // Sequence 0 would tell the node not to reorder: it runs 1 to 255.
        return ArtNet::frameDatagrams(startUniverse, channelsPerUniverse, frame, quint8(sequence % 255 + 1), artSync);
    case Protocol::Ddp:
        break;
    }
    return Ddp::datagrams(frame, ddpSequence);
}

QHostAddress TPixelOutputPrivate::destination(int datagram, int count) const
{
    if (protocol != Protocol::E131 || !multicast)
        return address;
    const bool isSync = syncUniverse > 0 && datagram == count - 1;
    return E131::multicastAddress(isSync ? syncUniverse : startUniverse + datagram);
}

quint16 TPixelOutputPrivate::destinationPort() const
{
    return port > 0 ? quint16(port) : DefaultPort(protocol);
}

bool TPixelOutputPrivate::sendAll(const QList<QByteArray>& datagrams, QString* error)
{
    const quint16 to = destinationPort();
    for (int i = 0; i < datagrams.size(); ++i) {
        const QHostAddress where = destination(i, int(datagrams.size()));
        if (!socket.send(datagrams[i], where, to, error)) {
            *error = QStringLiteral("cannot send to %1:%2: %3").arg(where.toString()).arg(to).arg(*error);
            return false;
        }
    }
    return true;
}

void TPixelOutputPrivate::terminate()
{
    if (protocol != Protocol::E131 || !sentAny)
        return;
    sentAny = false;
    if (address.isNull() && !multicast)
        return;
    QString error;
    for (int i = 0; i < E131::TerminationPackets; ++i, ++sequence) {
        if (!sendAll(encode(lastSent, E131::StreamTerminated), &error))
            return;
    }
}

void TPixelOutputPrivate::updateTimer()
{
    if (!enabled || !attached()) {
        timer.stop();
        return;
    }
    if (!clock.isValid())
        clock.start();
    due = clock.nsecsElapsed() + intervalNs();
    scheduleNext();
}

qint64 TPixelOutputPrivate::intervalNs() const
{
    return 1000000000 / fps;
}

void TPixelOutputPrivate::scheduleNext()
{
    // Milliseconds rounded up: a sample never runs before its time.
    const qint64 wait = qMax<qint64>(0, (due - clock.nsecsElapsed() + 999999) / 1000000);
    timer.start(int(wait));
}

void TPixelOutputPrivate::tick()
{
    Q_Q(TPixelOutput);
    // Samples keep to a grid from the start, so that one late sample
    // makes the next no later; samples that the program was too busy
    // for are left out, not made up.
    const qint64 interval = intervalNs();
    const qint64 sampleDue = due;
    if (sampleFrame()) {
        const qint64 lateness = clock.nsecsElapsed() - sampleDue;
        if (lateness > interval)
            ++late;
        maxLatenessNs = qMax(maxLatenessNs, lateness);
        emit q->figuresChanged();
    }
    const qint64 now = clock.nsecsElapsed();
    due += interval;
    if (due <= now)
        due += ((now - due) / interval + 1) * interval;
    scheduleNext();
}

void TPixelOutputPrivate::resolve()
{
    if (lookup >= 0)
        QHostInfo::abortHostLookup(lookup);
    lookup = -1;
    lookupError.clear();
    address = QHostAddress(host);
    if (!address.isNull() || host.isEmpty())
        return;
    Q_Q(TPixelOutput);
    lookup = QHostInfo::lookupHost(host, q, [this](const QHostInfo& info) {
        lookup = -1;
        for (const QHostAddress& a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                address = a;
                return;
            }
        }
        if (!info.addresses().isEmpty())
            address = info.addresses().first();
        else
            lookupError = QStringLiteral("cannot find host %1: %2").arg(host, info.errorString());
    });
}

void TPixelOutputPrivate::fail(const QString& message)
{
    Q_Q(TPixelOutput);
    ++skipped;
    // Told once, not once a frame, until a frame goes through again.
    if (failing && message == lastError)
        return;
    failing = true;
    lastError = message;
    qWarning("TPixelOutput: %s", qPrintable(message));
    emit q->errorOccurred(message);
}

TPixelOutput::TPixelOutput(QObject* parent)
    : QObject(parent)
    , d_ptr(std::make_unique<TPixelOutputPrivate>(this))
{
}

TPixelOutput::~TPixelOutput()
{
    Q_D(TPixelOutput);
    if (d->lookup >= 0)
        QHostInfo::abortHostLookup(d->lookup);
    d->terminate();
}

void TPixelOutput::attachState(QObject* owner, const TPanelState* state)
{
    Q_D(TPixelOutput);
    if (d->owner == owner && d->state == state)
        return;
    d->terminate();
    d->owner = owner;
    d->state = owner ? state : nullptr;
    d->spotsValid = false;
    d->updateTimer();
    emit layoutChanged();
}

void TPixelOutput::detach()
{
    attachState(nullptr, nullptr);
}

bool TPixelOutput::isAttached() const
{
    Q_D(const TPixelOutput);
    return d->attached();
}

Protocol TPixelOutput::protocol() const { return d_func()->protocol; }
void TPixelOutput::setProtocol(Protocol value)
{
    Q_D(TPixelOutput);
    if (value == d->protocol)
        return;
    d->terminate();
    d->protocol = value;
    emit protocolChanged();
}

QString TPixelOutput::host() const { return d_func()->host; }
void TPixelOutput::setHost(const QString& value)
{
    Q_D(TPixelOutput);
    if (value == d->host)
        return;
    d->terminate();
    d->host = value;
    d->resolve();
    emit hostChanged();
}

int TPixelOutput::port() const { return d_func()->port; }
void TPixelOutput::setPort(int value)
{
    Q_D(TPixelOutput);
    if (value < 0 || value > 65535)
        return void(Refuse("port", QStringLiteral("0 (the protocol's) to 65535")));
    if (Assign(d->port, value))
        emit portChanged();
}

bool TPixelOutput::isEnabled() const { return d_func()->enabled; }
void TPixelOutput::setEnabled(bool value)
{
    Q_D(TPixelOutput);
    if (value == d->enabled)
        return;
    if (!value)
        d->terminate();
    d->enabled = value;
    d->updateTimer();
    emit enabledChanged();
}

int TPixelOutput::fps() const { return d_func()->fps; }
void TPixelOutput::setFps(int value)
{
    Q_D(TPixelOutput);
    if (value < 1 || value > MaxFps)
        return void(Refuse("fps", QStringLiteral("1 to %1").arg(MaxFps)));
    if (!Assign(d->fps, value))
        return;
    d->updateTimer();
    emit fpsChanged();
}

int TPixelOutput::brightness() const { return d_func()->frameOptions.brightness; }
void TPixelOutput::setBrightness(int value)
{
    Q_D(TPixelOutput);
    if (value < 0 || value > 100)
        return void(Refuse("brightness", QStringLiteral("0 to 100")));
    if (Assign(d->frameOptions.brightness, value))
        emit brightnessChanged();
}

double TPixelOutput::gamma() const { return d_func()->frameOptions.gamma; }
void TPixelOutput::setGamma(double value)
{
    Q_D(TPixelOutput);
    if (!(value >= 0.1 && value <= 5.0))
        return void(Refuse("gamma", QStringLiteral("0.1 to 5")));
    if (Assign(d->frameOptions.gamma, value))
        emit gammaChanged();
}

ColorOrder TPixelOutput::colorOrder() const { return d_func()->frameOptions.colorOrder; }
void TPixelOutput::setColorOrder(ColorOrder value)
{
    Q_D(TPixelOutput);
    if (Assign(d->frameOptions.colorOrder, value))
        emit colorOrderChanged();
}

QRect TPixelOutput::region() const { return d_func()->layout.region; }
void TPixelOutput::setRegion(const QRect& value)
{
    Q_D(TPixelOutput);
    if (value.isValid() && (value.left() < 0 || value.top() < 0))
        return void(Refuse("region", QStringLiteral("within the board, from spot 0, 0 on")));
    if (Assign(d->layout.region, value.isValid() ? value : QRect()))
        emit layoutChanged();
}

StartCorner TPixelOutput::startCorner() const { return d_func()->layout.start; }
void TPixelOutput::setStartCorner(StartCorner value)
{
    Q_D(TPixelOutput);
    if (Assign(d->layout.start, value))
        emit layoutChanged();
}

StrandDirection TPixelOutput::strandDirection() const { return d_func()->layout.direction; }
void TPixelOutput::setStrandDirection(StrandDirection value)
{
    Q_D(TPixelOutput);
    if (Assign(d->layout.direction, value))
        emit layoutChanged();
}

bool TPixelOutput::serpentine() const { return d_func()->layout.serpentine; }
void TPixelOutput::setSerpentine(bool value)
{
    Q_D(TPixelOutput);
    if (Assign(d->layout.serpentine, value))
        emit layoutChanged();
}

int TPixelOutput::ledCount() const
{
    auto* d = const_cast<TPixelOutputPrivate*>(d_func());
    return d->attached() || !d->layout.region.isEmpty() ? int(d->spots().size()) : 0;
}

int TPixelOutput::startUniverse() const { return d_func()->startUniverse; }
void TPixelOutput::setStartUniverse(int value)
{
    Q_D(TPixelOutput);
    if (value < 0 || value > E131::MaxUniverse)
        return void(Refuse("startUniverse", QStringLiteral("0 to %1 (E1.31: from 1; Art-Net: a port-address up to %2)")
                                                  .arg(E131::MaxUniverse).arg(ArtNet::MaxPortAddress)));
    if (value == d->startUniverse)
        return;
    d->terminate();
    d->startUniverse = value;
    emit universesChanged();
}

int TPixelOutput::channelsPerUniverse() const { return d_func()->channelsPerUniverse; }
void TPixelOutput::setChannelsPerUniverse(int value)
{
    Q_D(TPixelOutput);
    if (value < 1 || value > E131::MaxSlots)
        return void(Refuse("channelsPerUniverse", QStringLiteral("1 to 512")));
    if (Assign(d->channelsPerUniverse, value))
        emit universesChanged();
}

int TPixelOutput::priority() const { return d_func()->priority; }
void TPixelOutput::setPriority(int value)
{
    Q_D(TPixelOutput);
    if (value < 0 || value > E131::MaxPriority)
        return void(Refuse("priority", QStringLiteral("0 to 200")));
    if (Assign(d->priority, value))
        emit sourceChanged();
}

int TPixelOutput::syncUniverse() const { return d_func()->syncUniverse; }
void TPixelOutput::setSyncUniverse(int value)
{
    Q_D(TPixelOutput);
    if (value < 0 || value > E131::MaxUniverse)
        return void(Refuse("syncUniverse", QStringLiteral("0 (none) to %1").arg(E131::MaxUniverse)));
    if (Assign(d->syncUniverse, value))
        emit universesChanged();
}

bool TPixelOutput::artSync() const { return d_func()->artSync; }
void TPixelOutput::setArtSync(bool value)
{
    Q_D(TPixelOutput);
    if (Assign(d->artSync, value))
        emit universesChanged();
}

bool TPixelOutput::multicast() const { return d_func()->multicast; }
void TPixelOutput::setMulticast(bool value)
{
    Q_D(TPixelOutput);
    if (value == d->multicast)
        return;
    d->terminate();
    d->multicast = value;
    emit hostChanged();
}

QString TPixelOutput::sourceName() const
{
    Q_D(const TPixelOutput);
    if (!d->sourceName.isEmpty())
        return d->sourceName;
    const QString application = QCoreApplication::applicationName();
    return application.isEmpty() ? QStringLiteral("panneau") : application;
}
void TPixelOutput::setSourceName(const QString& value)
{
    Q_D(TPixelOutput);
    if (Assign(d->sourceName, value))
        emit sourceChanged();
}

QUuid TPixelOutput::cid() const { return d_func()->effectiveCid(); }
void TPixelOutput::setCid(const QUuid& value)
{
    Q_D(TPixelOutput);
    if (Assign(d->cid, value))
        emit sourceChanged();
}

int TPixelOutput::milliampsPerLed() const { return d_func()->frameOptions.milliampsPerLed; }
void TPixelOutput::setMilliampsPerLed(int value)
{
    Q_D(TPixelOutput);
    if (value < 1 || value > 1000)
        return void(Refuse("milliampsPerLed", QStringLiteral("1 to 1000")));
    if (Assign(d->frameOptions.milliampsPerLed, value))
        emit powerChanged();
}

int TPixelOutput::maxMilliamps() const { return d_func()->frameOptions.maxMilliamps; }
void TPixelOutput::setMaxMilliamps(int value)
{
    Q_D(TPixelOutput);
    if (value < 0)
        return void(Refuse("maxMilliamps", QStringLiteral("0 (no limit) or more")));
    if (Assign(d->frameOptions.maxMilliamps, value))
        emit powerChanged();
}

qint64 TPixelOutput::framesSent() const { return d_func()->sent; }
qint64 TPixelOutput::framesSkipped() const { return d_func()->skipped; }
qint64 TPixelOutput::framesLate() const { return d_func()->late; }
double TPixelOutput::maxLateness() const { return double(d_func()->maxLatenessNs) / 1e6; }
QString TPixelOutput::lastError() const { return d_func()->lastError; }

QByteArray TPixelOutput::currentFrame() const
{
    return const_cast<TPixelOutputPrivate*>(d_func())->frame();
}

void TPixelOutput::sample()
{
    Q_D(TPixelOutput);
    if (d->sampleFrame())
        emit figuresChanged();
}

bool TPixelOutputPrivate::sampleFrame()
{
    Q_Q(TPixelOutput);
    if (!enabled || !attached())
        return false;
    const QByteArray frame = this->frame();
    const bool dueNow = !sentAny || frame != lastSent || sinceSent.elapsed() >= TPixelOutput::KeepAliveMs;
    if (!dueNow)
        return false;
    const bool toGroups = protocol == Protocol::E131 && multicast;
    if (!toGroups && address.isNull()) {
        if (lookup >= 0)
            return false; // the host's address is on its way
        fail(host.isEmpty() ? QStringLiteral("no host to send to")
                            : (lookupError.isEmpty() ? QStringLiteral("cannot find host %1").arg(host) : lookupError));
        emit q->figuresChanged();
        return false;
    }
    const QList<QByteArray> datagrams = encode(frame, 0);
    QString error;
    if (datagrams.isEmpty()) {
        fail(QStringLiteral("%1 LEDs from universe %2 in universes of %3 channels reach beyond the protocol's last universe, "
                            "or the channels per universe do not suit it")
                 .arg(frame.size() / 3).arg(startUniverse).arg(channelsPerUniverse));
        emit q->figuresChanged();
        return false;
    }
    if (!sendAll(datagrams, &error)) {
        fail(error);
        emit q->figuresChanged();
        return false;
    }
    lastSent = frame;
    sentAny = true;
    sinceSent.start();
    ++sent;
    failing = false;
    ddpSequence = Ddp::nextSequence(ddpSequence);
    ++sequence;
    return true;
}
