/*
 * Turns JSON into checked settings for the LED outputs. `read` takes the board file's array and
 * `readChanges` a client's body; both open a TJsonFields on each entry, pull the fields out one by
 * one, and end at the first entry whose `finish` reports an error, so a caller gets a whole list
 * or an error. The steps for one output depend on each other: multicast decides whether a host is
 * needed, and the region gives the LED count that `readUniverses` checks. The name lists double as
 * number tables, since the index of a choice is cast to its enum.
 */
#include "outputconfig.h"

#include "boardfile.h"
#include "jsonfields_p.h"

#include <panneau/artnet.h>
#include <panneau/e131.h>
#include <panneau/pixeloutput.h>

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Panneau::Leds;

namespace {

// `read` casts the index found here to Protocol and `protocolName` goes the other way, so a name
// added or moved must match the enum's order.
const QStringList Protocols { QStringLiteral("ddp"), QStringLiteral("e131"), QStringLiteral("artnet") };
// Indexed by StartCorner in the same way; `readLayout` casts in both directions.
const QStringList Corners { QStringLiteral("top-left"), QStringLiteral("top-right"), QStringLiteral("bottom-left"),
                            QStringLiteral("bottom-right") };
const QStringList Directions { QStringLiteral("rows"), QStringLiteral("columns") };
// The index becomes a ColorOrder in `read`, so the order of these six counts too.
const QStringList Orders { QStringLiteral("RGB"), QStringLiteral("RBG"), QStringLiteral("GRB"),
                           QStringLiteral("GBR"), QStringLiteral("BRG"), QStringLiteral("BGR") };

// Accepts what QHostAddress can parse, or else a name of at most 253 characters: labels of 1 to 63
// letters, digits and hyphens, each starting with a letter or digit, with an optional final dot.
// "lamp-1.local" passes; "-lamp" and "my_lamp" don't. Nothing is looked up, so a name that passes
// may still not resolve.
bool isHost(const QString& host)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,62})(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,62}))*\\.?$"));
    return !QHostAddress(host).isNull() || (host.size() <= 253 && name.match(host).hasMatch());
}

// Leaves `out` alone when no region is given, so the caller sets the default first. It is also
// left alone on an error.
bool readRegion(TJsonFields& fields, int cols, int rows, QRect& out)
{
    const QString key = QStringLiteral("region");
    const QJsonValue value = fields.take(key);
    if (fields.failed() || value.isUndefined())
        return !fields.failed();
    if (!value.isObject())
        return fields.fail(fields.pathOf(key), QStringLiteral("must be an object {\"x\", \"y\", \"width\", \"height\"} of spots"));
    TJsonFields region(value.toObject(), fields.pathOf(key));
    int x = 0, y = 0;
    region.readInt(QStringLiteral("x"), 0, cols - 1, x);
    region.readInt(QStringLiteral("y"), 0, rows - 1, y);
    // The size defaults to all that remains right of and below x and y, and can't exceed it, so
    // the region stays on the board. This needs x and y read first. On a 96 x 16 board, {"x": 64}
    // alone gives 32 x 16 spots, and a width of 33 is refused.
    int width = cols - x, height = rows - y;
    region.readInt(QStringLiteral("width"), 1, cols - x, width);
    region.readInt(QStringLiteral("height"), 1, rows - y, height);
    // `read` asks only the outer reader for its error, so one found inside the region has to be
    // handed up. Its path already starts with the region's.
    if (const auto error = region.finish())
        return fields.fail(error->field, error->message);
    out = QRect(x, y, width, height);
    return true;
}

// The protocol's own fields, and whether the strand's universes fit it.
void readUniverses(TJsonFields& fields, TOutputConfig& output, qint64 leds)
{
    // Three bytes for each LED, whatever the colour order.
    const qint64 bytes = leds * 3;
    if (output.protocol == Protocol::E131) {
        fields.readInt(QStringLiteral("universe"), E131::MinUniverse, E131::MaxUniverse, output.universe);
        fields.readInt(QStringLiteral("channelsPerUniverse"), 1, E131::MaxSlots, output.channelsPerUniverse);
        fields.readInt(QStringLiteral("priority"), 0, E131::MaxPriority, output.priority);
        fields.readInt(QStringLiteral("sync"), 0, E131::MaxUniverse, output.syncUniverse);
        fields.readBool(QStringLiteral("multicast"), output.multicast);
        // The division rounds up, as a part-filled universe still takes a whole one. With 510
        // channels, 170 LEDs (510 bytes) need one universe, while 171 (513 bytes) need two, so
        // from universe 1 the last is 2.
        const qint64 last = output.universe + (bytes + output.channelsPerUniverse - 1) / output.channelsPerUniverse - 1;
        if (!fields.failed() && last > E131::MaxUniverse)
            fields.fail(fields.pathOf(QStringLiteral("universe")),
                        QStringLiteral("%1 LEDs from universe %2 would need universe %3, beyond %4")
                            .arg(leds).arg(output.universe).arg(last).arg(E131::MaxUniverse));
    } else if (output.protocol == Protocol::ArtNet) {
        // Art-Net's address comes in three parts that are joined into one port-address below. With
        // none of them given the strand starts at port-address 0, not at the 1 that TOutputConfig
        // starts with.
        int net = 0, subNet = 0, universe = 0;
        fields.readInt(QStringLiteral("net"), 0, ArtNet::MaxNet, net);
        fields.readInt(QStringLiteral("subnet"), 0, ArtNet::MaxSubNet, subNet);
        fields.readInt(QStringLiteral("universe"), 0, ArtNet::MaxUniverse, universe);
        fields.readInt(QStringLiteral("channelsPerUniverse"), ArtNet::MinLength, ArtNet::MaxLength, output.channelsPerUniverse);
        fields.readBool(QStringLiteral("sync"), output.artSync);
        // Art-Net's DMX packets carry an even number of channels, so an odd count is refused
        // rather than rounded.
        if (!fields.failed() && output.channelsPerUniverse % 2 != 0)
            fields.fail(fields.pathOf(QStringLiteral("channelsPerUniverse")), QStringLiteral("must be even for Art-Net"));
        output.universe = ArtNet::portAddress(net, subNet, universe);
        // Counted as for E1.31, but in port-addresses: a long strand runs on into the next subnet
        // or net.
        const qint64 last = output.universe + (bytes + output.channelsPerUniverse - 1) / output.channelsPerUniverse - 1;
        if (!fields.failed() && last > ArtNet::MaxPortAddress)
            fields.fail(fields.pathOf(QStringLiteral("universe")),
                        QStringLiteral("%1 LEDs would need port-address %2, beyond %3").arg(leds).arg(last).arg(ArtNet::MaxPortAddress));
    }
}

}

namespace BoardOutputs {

QString protocolName(Protocol protocol)
{
    // `value` gives an empty string for a number outside the list, where indexing would assert.
    return Protocols.value(int(protocol));
}

const QStringList& protocolNames()
{
    return Protocols;
}

// Works on int copies of the corner and direction, because `readChoice` fills an int. They are
// cast back only once the whole object has passed.
bool readLayout(TJsonFields& fields, StartCorner& start, StrandDirection& direction, bool& serpentine)
{
    const QString key = QStringLiteral("layout");
    const QJsonValue value = fields.take(key);
    // No layout is fine and returns true; an error already in `fields` returns false without
    // adding another.
    if (fields.failed() || value.isUndefined())
        return !fields.failed();
    if (!value.isObject())
        return fields.fail(fields.pathOf(key), QStringLiteral("must be an object {\"start\", \"direction\", \"serpentine\"}"));
    TJsonFields layout(value.toObject(), fields.pathOf(key));
    int corner = int(start), way = int(direction);
    layout.readChoice(QStringLiteral("start"), Corners, corner);
    layout.readChoice(QStringLiteral("direction"), Directions, way);
    layout.readBool(QStringLiteral("serpentine"), serpentine);
    if (const auto error = layout.finish())
        return fields.fail(error->field, error->message);
    start = StartCorner(corner);
    direction = StrandDirection(way);
    return true;
}

// Gives the outputs in the file's order, or the error of the first bad one, dropping those read
// before it. An empty array is a valid board without outputs.
TBoardRead<QList<TOutputConfig>> read(const QJsonValue& value, int cols, int rows, const QString& path)
{
    if (!value.isArray() || value.toArray().size() > MaxOutputs)
        return TBoardError { path, QStringLiteral("must be an array of up to %1 outputs").arg(MaxOutputs) };
    const QJsonArray outputs = value.toArray();
    QList<TOutputConfig> read;
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        // Paths count from 0 and default names from 1: the first entry is outputs[0], called
        // "output-1".
        const QString at = QStringLiteral("%1[%2]").arg(path).arg(i);
        if (!outputs[i].isObject())
            return TBoardError { at, QStringLiteral("must be an output {\"protocol\", \"host\", …}") };
        TJsonFields fields(outputs[i].toObject(), at);
        TOutputConfig output;
        // Set before the read, so that it stays when no name is given. It is checked like any
        // other: if the first output is named "output-2", an unnamed second one is refused as a
        // duplicate.
        output.name = QStringLiteral("output-%1").arg(i + 1);
        fields.readString(QStringLiteral("name"), 32, output.name);
        if (!fields.failed() && !BoardFile::isZoneName(output.name))
            fields.fail(fields.pathOf(QStringLiteral("name")), QStringLiteral("must be 1 to 32 letters, digits, '-' or '_', and not all digits"));
        // Names must differ because `readChanges` finds an output by its name alone. The
        // comparison is case-sensitive.
        for (const TOutputConfig& other : read) {
            if (!fields.failed() && other.name == output.name)
                fields.fail(fields.pathOf(QStringLiteral("name")), QStringLiteral("\"%1\" names another output too").arg(output.name));
        }
        // No valid choice has index -1. `qMax` below turns it into 0 so that the cast stays within
        // the enum and the remaining checks can run; the error recorded for a missing protocol
        // keeps such an output from being returned.
        int protocol = -1;
        if (!fields.has(QStringLiteral("protocol")))
            fields.fail(fields.pathOf(QStringLiteral("protocol")), QStringLiteral("is required: one of %1").arg(Protocols.join(QStringLiteral(", "))));
        fields.readChoice(QStringLiteral("protocol"), Protocols, protocol);
        output.protocol = Protocol(qMax(0, protocol));
        fields.readBool(QStringLiteral("multicast"), output.multicast);
        fields.readString(QStringLiteral("host"), 253, output.host);
        if (!fields.failed() && output.multicast && output.protocol != Protocol::E131)
            fields.fail(fields.pathOf(QStringLiteral("multicast")), QStringLiteral("is for E1.31 only"));
        // An E1.31 multicast address follows from the universe number, so only there may the host
        // be left out. One that is given is still checked.
        const bool needsHost = !(output.protocol == Protocol::E131 && output.multicast);
        if (!fields.failed() && output.host.isEmpty() && needsHost)
            fields.fail(fields.pathOf(QStringLiteral("host")), QStringLiteral("is required: the controller's name or address"));
        if (!fields.failed() && !output.host.isEmpty() && !isHost(output.host))
            fields.fail(fields.pathOf(QStringLiteral("host")), QStringLiteral("\"%1\" is neither an address nor a host name").arg(output.host));
        // The file can't state 0; leaving the port out is the way to get the protocol's own.
        fields.readInt(QStringLiteral("port"), 1, 65535, output.port);
        // The whole board, unless `readRegion` finds a region.
        output.region = QRect(0, 0, cols, rows);
        readRegion(fields, cols, rows, output.region);
        BoardOutputs::readLayout(fields, output.start, output.direction, output.serpentine);
        int order = int(output.order);
        fields.readChoice(QStringLiteral("colorOrder"), Orders, order);
        output.order = ColorOrder(order);
        fields.readDouble(QStringLiteral("gamma"), 0.1, 5.0, output.gamma);
        fields.readInt(QStringLiteral("brightness"), 0, 100, output.brightness);
        fields.readInt(QStringLiteral("milliampsPerLed"), 1, 1000, output.milliampsPerLed);
        fields.readInt(QStringLiteral("maxMilliamps"), 0, 1000000, output.maxMilliamps);
        fields.readInt(QStringLiteral("fps"), 1, TPixelOutput::MaxFps, output.fps);
        fields.readBool(QStringLiteral("enabled"), output.enabled);
        // Must follow `readRegion`, as each spot of the region is one LED. A 32 x 16 region has
        // 512 LEDs, or 1536 bytes, which fill four universes of 510 channels. The product is taken
        // in 64 bits.
        readUniverses(fields, output, qint64(output.region.width()) * output.region.height());
        if (const auto error = fields.finish())
            return *error;
        read.append(output);
    }
    return read;
}

// Gives each change the index of its output in `names`, so the caller must pass the names in the
// order of its own outputs. An object's keys are unique, so an output has at most one change; an
// empty object gives an empty list.
TBoardRead<QList<TOutputChange>> readChanges(const QByteArray& body, const QStringList& names)
{
    const TBoardRead<QJsonValue> document = BoardJson::parseDocument(body);
    if (!document.ok())
        return document.error();
    if (!document.value().isObject())
        return TBoardError { QString(), QStringLiteral("must be an object of output name: {\"enabled\", \"gamma\", \"brightness\", \"fps\"}") };
    const QJsonObject object = document.value().toObject();
    QList<TOutputChange> changes;
    for (auto it = object.begin(); it != object.end(); ++it) {
        TOutputChange change;
        change.output = int(names.indexOf(it.key()));
        if (change.output < 0)
            return TBoardError { it.key(), QStringLiteral("no output is named \"%1\"").arg(it.key()) };
        if (!it.value().isObject())
            return TBoardError { it.key(), QStringLiteral("must be an object {\"enabled\", \"gamma\", \"brightness\", \"fps\"}") };
        TJsonFields fields(it.value().toObject(), it.key());
        // These get an answer of their own that tells the client where the setting does live.
        for (const char* fixed : { "host", "port", "protocol", "universe", "region" }) {
            if (fields.has(QLatin1String(fixed)))
                return TBoardError { fields.pathOf(QLatin1String(fixed)), QStringLiteral("comes from the board file only") };
        }
        // Only places to read into. A field the client leaves out fails the `has` test, so its
        // optional stays empty and these starting values don't pass for a request.
        bool enabled = false;
        double gamma = 1;
        int brightness = 100, fps = 40;
        if (fields.has(QStringLiteral("enabled")) && fields.readBool(QStringLiteral("enabled"), enabled))
            change.enabled = enabled;
        if (fields.has(QStringLiteral("gamma")) && fields.readDouble(QStringLiteral("gamma"), 0.1, 5.0, gamma))
            change.gamma = gamma;
        if (fields.has(QStringLiteral("brightness")) && fields.readInt(QStringLiteral("brightness"), 0, 100, brightness))
            change.brightness = brightness;
        if (fields.has(QStringLiteral("fps")) && fields.readInt(QStringLiteral("fps"), 1, TPixelOutput::MaxFps, fps))
            change.fps = fps;
        // One bad entry drops the changes gathered so far. QJsonObject goes through its keys in
        // sorted order, so the error reported is the first by name, not by place in the body.
        if (const auto error = fields.finish())
            return *error;
        changes.append(change);
    }
    return changes;
}

}
