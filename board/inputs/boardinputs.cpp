/*
 * Receives pixel streams from the network and shows them on the sign, each over its own region.
 * The constructor makes a TPixelInput for each configured input and ties its signals to the
 * input's index in FInputs; listen() then opens the sockets, and attach() names the sign. A frame
 * goes through show(), which gives each LED a spot and a board value, and a stopped stream goes
 * through release(). Frames that come while no sign is attached are dropped.
 */
#include "boardinputs.h"

#include "boardfile.h"
#include "outputs/outputconfig.h"

#include <panneau/bytematrix.h>
#include <panneau/pixelinput.h>
#include <panneau/sign.h>

#include <QHostAddress>

using namespace Panneau::Leds;

TBoardInputs::TBoardInputs(const QList<TInputConfig>& inputs, const QList<TBoardZone>& zones, QObject* parent)
    : QObject(parent)
{
    for (const TInputConfig& config : inputs) {
        InputSettings settings;
        settings.protocol = config.protocol;
        settings.startUniverse = config.universe;
        settings.channelsPerUniverse = config.channelsPerUniverse;
        // Three bytes, red, green and blue, for each pixel: a region of 32 by 8 gives 768.
        settings.frameBytes = config.layout.region.width() * config.layout.region.height() * 3;
        settings.timeoutMs = config.timeoutMs;
        Input input;
        input.config = config;
        input.zoneName = config.zone >= 0 ? zones.value(config.zone).name : QString();
        input.socket = new TPixelInput(settings, this);
        // The picture built in show() starts at 0, 0, so the region's corner is taken off: with a
        // region at (32, 0), a spot at (33, 2) becomes (1, 2).
        for (const QPoint& spot : strandSpots(config.layout))
            input.spots.append(spot - config.layout.region.topLeft());
        // The position the input takes at the append below. The lambdas keep this number, not a
        // reference, because FInputs may move its items as it grows; the list must not be
        // reordered afterwards.
        const int index = int(FInputs.size());
        connect(input.socket, &TPixelInput::frameReceived, this, [this, index](const QByteArray& rgb) { show(index, rgb); });
        connect(input.socket, &TPixelInput::streamStarted, this, [this, index](const QString& source, const QString& reason) {
            QJsonObject started = eventOf(index, QStringLiteral("stream-started"));
            started.insert(QStringLiteral("source"), source);
            started.insert(QStringLiteral("reason"), reason);
            emit eventOccurred(started);
        });
        connect(input.socket, &TPixelInput::streamStopped, this, [this, index](const QString& reason) {
            // Released first, so a listener of the event finds the input no longer streaming in
            // json().
            release(index);
            QJsonObject stopped = eventOf(index, QStringLiteral("stream-stopped"));
            stopped.insert(QStringLiteral("reason"), reason);
            emit eventOccurred(stopped);
        });
        FInputs.append(input);
    }
}

TBoardInputs::~TBoardInputs() = default;

bool TBoardInputs::listen(QString* error)
{
    for (Input& input : FInputs) {
        if (!input.socket->listen(QHostAddress(input.config.address), quint16(input.config.port), input.config.multicast)) {
            if (error)
                *error = QStringLiteral("input %1: %2").arg(input.config.name, input.socket->errorString());
            return false;
        }
    }
    return true;
}

void TBoardInputs::attach(TSign* sign, TPalette palette)
{
    // The sign is not owned and has to outlive its use here; nullptr detaches it, after which
    // frames are dropped.
    FSign = sign;
    FPalette = std::move(palette);
}

QJsonObject TBoardInputs::eventOf(int input, const QString& what) const
{
    const Input& in = FInputs[input];
    return { { QStringLiteral("event"), what },
             { QStringLiteral("input"), in.config.name },
             { QStringLiteral("zone"), in.zoneName.isEmpty() ? QJsonValue() : QJsonValue(in.zoneName) } };
}

void TBoardInputs::show(int index, const QByteArray& rgb)
{
    Input& input = FInputs[index];
    if (!FSign)
        return;
    // Asked for at each frame, so a change of the board's colours shows from the next one.
    if (FPalette)
        FNearest.setPalette(FPalette());
    const QRect region = input.config.layout.region;
    TByteMatrix picture(region.width(), region.height());
    const auto* bytes = reinterpret_cast<const uchar*>(rgb.constData());
    // The smaller count rules: 240 bytes hold 80 LEDs even if the region has 100 spots, and bytes
    // beyond the last spot are ignored. LED 2 reads bytes 6, 7 and 8.
    const qsizetype leds = qMin<qsizetype>(input.spots.size(), rgb.size() / 3);
    for (qsizetype led = 0; led < leds; ++led) {
        const QPoint spot = input.spots[led];
        picture.set(spot.x(), spot.y(), FNearest.valueOf(qRgb(bytes[3 * led], bytes[3 * led + 1], bytes[3 * led + 2])));
    }
    FSign->showPicture(region, picture);
    input.showing = true;
    emit frameShown(index);
}

void TBoardInputs::release(int index)
{
    Input& input = FInputs[index];
    // A stream can stop before any frame of it was shown; then the sign has no picture to release.
    if (FSign && input.showing)
        FSign->releasePicture(input.config.layout.region);
    input.showing = false;
}

QJsonArray TBoardInputs::json() const
{
    QJsonArray inputs;
    for (const Input& input : FInputs) {
        const FrameReceiver& r = input.socket->receiver();
        QJsonObject drops;
        for (int reason = int(InputDrop::Junk); reason < InputDropCount; ++reason)
            drops.insert(QLatin1String(inputDropName(InputDrop(reason))), r.drops(InputDrop(reason)));
        QJsonValue source;
        if (r.holding()) {
            const InputSource holder = r.holder();
            QJsonObject s { { QStringLiteral("name"), holder.name }, { QStringLiteral("sender"), holder.sender } };
            if (input.config.protocol == Protocol::E131) {
                s.insert(QStringLiteral("cid"), holder.id);
                s.insert(QStringLiteral("priority"), holder.priority);
            }
            source = s;
        }
        // "streaming" follows the picture on the sign, so it stays false between a stream's start
        // and its first frame shown.
        QJsonObject json { { QStringLiteral("name"), input.config.name },
                           { QStringLiteral("protocol"), BoardOutputs::protocolName(input.config.protocol) },
                           { QStringLiteral("address"), input.config.address },
                           { QStringLiteral("port"), input.socket->localPort() },
                           { QStringLiteral("zone"), input.zoneName.isEmpty() ? QJsonValue() : QJsonValue(input.zoneName) },
                           { QStringLiteral("leds"), int(input.spots.size()) },
                           { QStringLiteral("streaming"), input.showing },
                           { QStringLiteral("source"), source },
                           { QStringLiteral("packets"), r.packets() },
                           { QStringLiteral("frames"), r.frames() },
                           { QStringLiteral("drops"), drops } };
        if (input.config.protocol != Protocol::Ddp)
            json.insert(QStringLiteral("universe"), input.config.universe);
        inputs.append(json);
    }
    return inputs;
}
