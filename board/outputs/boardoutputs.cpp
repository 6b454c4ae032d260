/*
 * Makes a sender for each configured LED output, joins them to the panel's state, reports them as
 * JSON and changes some of their settings while they run. FConfigs and FOutputs run in parallel:
 * one index means the same output in both, and the changes read from a request use that index too.
 * Changes go to the senders only, so json() takes what can change from them and the rest from the
 * configuration.
 */
#include "boardoutputs.h"

#include <panneau/pixeloutput.h>

#include <QJsonObject>

TBoardOutputs::TBoardOutputs(const QList<TOutputConfig>& outputs, const QString& sourceName, QObject* parent)
    : QObject(parent)
    , FConfigs(outputs)
{
    for (const TOutputConfig& c : outputs) {
        // Owned by this object through the parent; FOutputs only points to it.
        auto* output = new TPixelOutput(this);
        output->setProtocol(c.protocol);
        output->setHost(c.host);
        output->setPort(c.port);
        output->setStartUniverse(c.universe);
        output->setChannelsPerUniverse(c.channelsPerUniverse);
        output->setRegion(c.region);
        output->setStartCorner(c.start);
        output->setStrandDirection(c.direction);
        output->setSerpentine(c.serpentine);
        output->setColorOrder(c.order);
        output->setGamma(c.gamma);
        output->setBrightness(c.brightness);
        output->setMilliampsPerLed(c.milliampsPerLed);
        output->setMaxMilliamps(c.maxMilliamps);
        output->setFps(c.fps);
        output->setPriority(c.priority);
        output->setSyncUniverse(c.syncUniverse);
        output->setArtSync(c.artSync);
        output->setMulticast(c.multicast);
        output->setSourceName(sourceName);
        // After the other settings, so that no output is switched on half configured.
        output->setEnabled(c.enabled);
        FOutputs.append(output);
    }
}

// The outputs are children: each says goodbye (E1.31) as it goes.
TBoardOutputs::~TBoardOutputs() = default;

// All outputs get the same state; the region set in the constructor tells each which part is its
// own.
void TBoardOutputs::attach(QObject* owner, const TPanelState* state)
{
    for (TPixelOutput* output : std::as_const(FOutputs))
        output->attachState(owner, state);
}

QJsonArray TBoardOutputs::json() const
{
    QJsonArray outputs;
    for (int i = 0; i < FOutputs.size(); ++i) {
        const TOutputConfig& c = FConfigs[i];
        // The live values: after a change() the configuration still holds the old gamma,
        // brightness, fps and enabled.
        const TPixelOutput& o = *FOutputs[i];
        QJsonObject json { { QStringLiteral("name"), c.name },
                           { QStringLiteral("protocol"), BoardOutputs::protocolName(c.protocol) },
                           { QStringLiteral("host"), c.host },
                           { QStringLiteral("region"), QJsonObject { { QStringLiteral("x"), c.region.x() },
                                                                     { QStringLiteral("y"), c.region.y() },
                                                                     { QStringLiteral("width"), c.region.width() },
                                                                     { QStringLiteral("height"), c.region.height() } } },
                           { QStringLiteral("leds"), c.region.width() * c.region.height() },
                           { QStringLiteral("enabled"), o.isEnabled() },
                           { QStringLiteral("fps"), o.fps() },
                           { QStringLiteral("gamma"), o.gamma() },
                           { QStringLiteral("brightness"), o.brightness() },
                           { QStringLiteral("framesSent"), o.framesSent() },
                           { QStringLiteral("framesSkipped"), o.framesSkipped() },
                           { QStringLiteral("framesLate"), o.framesLate() },
                           { QStringLiteral("maxLatenessMs"), o.maxLateness() },
                           { QStringLiteral("lastError"), o.lastError() } };
        // A port of 0 is left out rather than reported as a port.
        if (c.port > 0)
            json.insert(QStringLiteral("port"), c.port);
        // DDP addresses its pixels by offset and has no universes.
        if (c.protocol != Panneau::Leds::Protocol::Ddp)
            json.insert(QStringLiteral("universe"), c.universe);
        outputs.append(json);
    }
    return outputs;
}

TBoardReply TBoardOutputs::change(const QByteArray& body)
{
    QStringList names;
    for (const TOutputConfig& c : std::as_const(FConfigs))
        names.append(c.name);
    // The names are given in list order, so change.output can index FOutputs directly. The whole
    // body is read before the first setter runs: an error in any entry leaves each output as it
    // was.
    const TBoardRead<QList<TOutputChange>> changes = BoardOutputs::readChanges(body, names);
    if (!changes.ok())
        return { 400, QJsonValue(), changes.error() };
    for (const TOutputChange& change : changes.value()) {
        TPixelOutput* output = FOutputs[change.output];
        // Tests whether the field was given, not its value: a brightness of 0 is applied, a
        // missing one leaves the output alone.
        if (change.gamma)
            output->setGamma(*change.gamma);
        if (change.brightness)
            output->setBrightness(*change.brightness);
        if (change.fps)
            output->setFps(*change.fps);
        if (change.enabled)
            output->setEnabled(*change.enabled);
    }
    // Answers with the full list as it stands now, outputs that were not changed included.
    return { 200, json(), {} };
}
