#include "boardoutputs.h"

#include <panneau/pixeloutput.h>

#include <QJsonObject>

TBoardOutputs::TBoardOutputs(const QList<TOutputConfig>& outputs, const QString& sourceName, QObject* parent)
    : QObject(parent)
    , FConfigs(outputs)
{
    for (const TOutputConfig& c : outputs) {
        auto* output = new TPixelOutput(this);
        output->setProtocol(c.Protocol);
        output->setHost(c.Host);
        output->setPort(c.Port);
        output->setStartUniverse(c.Universe);
        output->setChannelsPerUniverse(c.ChannelsPerUniverse);
        output->setRegion(c.Region);
        output->setStartCorner(c.Start);
        output->setStrandDirection(c.Direction);
        output->setSerpentine(c.Serpentine);
        output->setColorOrder(c.Order);
        output->setGamma(c.Gamma);
        output->setBrightness(c.Brightness);
        output->setMilliampsPerLed(c.MilliampsPerLed);
        output->setMaxMilliamps(c.MaxMilliamps);
        output->setFps(c.Fps);
        output->setPriority(c.Priority);
        output->setSyncUniverse(c.SyncUniverse);
        output->setArtSync(c.ArtSync);
        output->setMulticast(c.Multicast);
        output->setSourceName(sourceName);
        output->setEnabled(c.Enabled);
        FOutputs.append(output);
    }
}

// The outputs are children: each says goodbye (E1.31) as it goes.
TBoardOutputs::~TBoardOutputs() = default;

void TBoardOutputs::Attach(QObject* owner, const TPanelState* state)
{
    for (TPixelOutput* output : std::as_const(FOutputs))
        output->attachState(owner, state);
}

QJsonArray TBoardOutputs::Json() const
{
    QJsonArray outputs;
    for (int i = 0; i < FOutputs.size(); ++i) {
        const TOutputConfig& c = FConfigs[i];
        const TPixelOutput& o = *FOutputs[i];
        QJsonObject json { { QStringLiteral("name"), c.Name },
                           { QStringLiteral("protocol"), BoardOutputs::ProtocolName(c.Protocol) },
                           { QStringLiteral("host"), c.Host },
                           { QStringLiteral("region"), QJsonObject { { QStringLiteral("x"), c.Region.x() },
                                                                     { QStringLiteral("y"), c.Region.y() },
                                                                     { QStringLiteral("width"), c.Region.width() },
                                                                     { QStringLiteral("height"), c.Region.height() } } },
                           { QStringLiteral("leds"), c.Region.width() * c.Region.height() },
                           { QStringLiteral("enabled"), o.isEnabled() },
                           { QStringLiteral("fps"), o.fps() },
                           { QStringLiteral("gamma"), o.gamma() },
                           { QStringLiteral("brightness"), o.brightness() },
                           { QStringLiteral("framesSent"), o.framesSent() },
                           { QStringLiteral("framesSkipped"), o.framesSkipped() },
                           { QStringLiteral("framesLate"), o.framesLate() },
                           { QStringLiteral("maxLatenessMs"), o.maxLateness() },
                           { QStringLiteral("lastError"), o.lastError() } };
        if (c.Port > 0)
            json.insert(QStringLiteral("port"), c.Port);
        if (c.Protocol != Panneau::Leds::Protocol::Ddp)
            json.insert(QStringLiteral("universe"), c.Universe);
        outputs.append(json);
    }
    return outputs;
}

TBoardReply TBoardOutputs::Change(const QByteArray& body)
{
    QStringList names;
    for (const TOutputConfig& c : std::as_const(FConfigs))
        names.append(c.Name);
    const TBoardRead<QList<TOutputChange>> changes = BoardOutputs::ReadChanges(body, names);
    if (!changes.Ok())
        return { 400, QJsonValue(), changes.Error() };
    for (const TOutputChange& change : changes.Value()) {
        TPixelOutput* output = FOutputs[change.Output];
        if (change.Gamma)
            output->setGamma(*change.Gamma);
        if (change.Brightness)
            output->setBrightness(*change.Brightness);
        if (change.Fps)
            output->setFps(*change.Fps);
        if (change.Enabled)
            output->setEnabled(*change.Enabled);
    }
    return { 200, Json(), {} };
}
