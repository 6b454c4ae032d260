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

const QStringList Protocols { QStringLiteral("ddp"), QStringLiteral("e131"), QStringLiteral("artnet") };
const QStringList Corners { QStringLiteral("top-left"), QStringLiteral("top-right"), QStringLiteral("bottom-left"),
                            QStringLiteral("bottom-right") };
const QStringList Directions { QStringLiteral("rows"), QStringLiteral("columns") };
const QStringList Orders { QStringLiteral("RGB"), QStringLiteral("RBG"), QStringLiteral("GRB"),
                           QStringLiteral("GBR"), QStringLiteral("BRG"), QStringLiteral("BGR") };

bool IsHost(const QString& host)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,62})(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,62}))*\\.?$"));
    return !QHostAddress(host).isNull() || (host.size() <= 253 && name.match(host).hasMatch());
}

bool ReadRegion(TJsonFields& fields, int cols, int rows, QRect& out)
{
    const QString key = QStringLiteral("region");
    const QJsonValue value = fields.Take(key);
    if (fields.Failed() || value.isUndefined())
        return !fields.Failed();
    if (!value.isObject())
        return fields.Fail(fields.PathOf(key), QStringLiteral("must be an object {\"x\", \"y\", \"width\", \"height\"} of spots"));
    TJsonFields region(value.toObject(), fields.PathOf(key));
    int x = 0, y = 0;
    region.Int(QStringLiteral("x"), 0, cols - 1, x);
    region.Int(QStringLiteral("y"), 0, rows - 1, y);
    int width = cols - x, height = rows - y;
    region.Int(QStringLiteral("width"), 1, cols - x, width);
    region.Int(QStringLiteral("height"), 1, rows - y, height);
    if (const auto error = region.Finish())
        return fields.Fail(error->Field, error->Message);
    out = QRect(x, y, width, height);
    return true;
}

bool ReadLayout(TJsonFields& fields, TOutputConfig& output)
{
    const QString key = QStringLiteral("layout");
    const QJsonValue value = fields.Take(key);
    if (fields.Failed() || value.isUndefined())
        return !fields.Failed();
    if (!value.isObject())
        return fields.Fail(fields.PathOf(key), QStringLiteral("must be an object {\"start\", \"direction\", \"serpentine\"}"));
    TJsonFields layout(value.toObject(), fields.PathOf(key));
    int start = int(output.Start), direction = int(output.Direction);
    layout.Choice(QStringLiteral("start"), Corners, start);
    layout.Choice(QStringLiteral("direction"), Directions, direction);
    layout.Bool(QStringLiteral("serpentine"), output.Serpentine);
    if (const auto error = layout.Finish())
        return fields.Fail(error->Field, error->Message);
    output.Start = StartCorner(start);
    output.Direction = StrandDirection(direction);
    return true;
}

// The protocol's own fields, and whether the strand's universes fit it.
void ReadUniverses(TJsonFields& fields, TOutputConfig& output, qint64 leds)
{
    const qint64 bytes = leds * 3;
    if (output.Protocol == Protocol::E131) {
        fields.Int(QStringLiteral("universe"), E131::MinUniverse, E131::MaxUniverse, output.Universe);
        fields.Int(QStringLiteral("channelsPerUniverse"), 1, E131::MaxSlots, output.ChannelsPerUniverse);
        fields.Int(QStringLiteral("priority"), 0, E131::MaxPriority, output.Priority);
        fields.Int(QStringLiteral("sync"), 0, E131::MaxUniverse, output.SyncUniverse);
        fields.Bool(QStringLiteral("multicast"), output.Multicast);
        const qint64 last = output.Universe + (bytes + output.ChannelsPerUniverse - 1) / output.ChannelsPerUniverse - 1;
        if (!fields.Failed() && last > E131::MaxUniverse)
            fields.Fail(fields.PathOf(QStringLiteral("universe")),
                        QStringLiteral("%1 LEDs from universe %2 would need universe %3, beyond %4")
                            .arg(leds).arg(output.Universe).arg(last).arg(E131::MaxUniverse));
    } else if (output.Protocol == Protocol::ArtNet) {
        int net = 0, subNet = 0, universe = 0;
        fields.Int(QStringLiteral("net"), 0, ArtNet::MaxNet, net);
        fields.Int(QStringLiteral("subnet"), 0, ArtNet::MaxSubNet, subNet);
        fields.Int(QStringLiteral("universe"), 0, ArtNet::MaxUniverse, universe);
        fields.Int(QStringLiteral("channelsPerUniverse"), ArtNet::MinLength, ArtNet::MaxLength, output.ChannelsPerUniverse);
        fields.Bool(QStringLiteral("sync"), output.ArtSync);
        if (!fields.Failed() && output.ChannelsPerUniverse % 2 != 0)
            fields.Fail(fields.PathOf(QStringLiteral("channelsPerUniverse")), QStringLiteral("must be even for Art-Net"));
        output.Universe = ArtNet::portAddress(net, subNet, universe);
        const qint64 last = output.Universe + (bytes + output.ChannelsPerUniverse - 1) / output.ChannelsPerUniverse - 1;
        if (!fields.Failed() && last > ArtNet::MaxPortAddress)
            fields.Fail(fields.PathOf(QStringLiteral("universe")),
                        QStringLiteral("%1 LEDs would need port-address %2, beyond %3").arg(leds).arg(last).arg(ArtNet::MaxPortAddress));
    }
}

}

namespace BoardOutputs {

QString ProtocolName(Protocol protocol)
{
    return Protocols.value(int(protocol));
}

TBoardRead<QList<TOutputConfig>> Read(const QJsonValue& value, int cols, int rows, const QString& path)
{
    if (!value.isArray() || value.toArray().size() > MaxOutputs)
        return TBoardError { path, QStringLiteral("must be an array of up to %1 outputs").arg(MaxOutputs) };
    const QJsonArray outputs = value.toArray();
    QList<TOutputConfig> read;
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        const QString at = QStringLiteral("%1[%2]").arg(path).arg(i);
        if (!outputs[i].isObject())
            return TBoardError { at, QStringLiteral("must be an output {\"protocol\", \"host\", …}") };
        TJsonFields fields(outputs[i].toObject(), at);
        TOutputConfig output;
        output.Name = QStringLiteral("output-%1").arg(i + 1);
        fields.String(QStringLiteral("name"), 32, output.Name);
        if (!fields.Failed() && !BoardFile::IsZoneName(output.Name))
            fields.Fail(fields.PathOf(QStringLiteral("name")), QStringLiteral("must be 1 to 32 letters, digits, '-' or '_', and not all digits"));
        for (const TOutputConfig& other : read) {
            if (!fields.Failed() && other.Name == output.Name)
                fields.Fail(fields.PathOf(QStringLiteral("name")), QStringLiteral("\"%1\" names another output too").arg(output.Name));
        }
        int protocol = -1;
        if (!fields.Has(QStringLiteral("protocol")))
            fields.Fail(fields.PathOf(QStringLiteral("protocol")), QStringLiteral("is required: one of %1").arg(Protocols.join(QStringLiteral(", "))));
        fields.Choice(QStringLiteral("protocol"), Protocols, protocol);
        output.Protocol = Protocol(qMax(0, protocol));
        fields.Bool(QStringLiteral("multicast"), output.Multicast);
        fields.String(QStringLiteral("host"), 253, output.Host);
        if (!fields.Failed() && output.Multicast && output.Protocol != Protocol::E131)
            fields.Fail(fields.PathOf(QStringLiteral("multicast")), QStringLiteral("is for E1.31 only"));
        const bool needsHost = !(output.Protocol == Protocol::E131 && output.Multicast);
        if (!fields.Failed() && output.Host.isEmpty() && needsHost)
            fields.Fail(fields.PathOf(QStringLiteral("host")), QStringLiteral("is required: the controller's name or address"));
        if (!fields.Failed() && !output.Host.isEmpty() && !IsHost(output.Host))
            fields.Fail(fields.PathOf(QStringLiteral("host")), QStringLiteral("\"%1\" is neither an address nor a host name").arg(output.Host));
        fields.Int(QStringLiteral("port"), 1, 65535, output.Port);
        output.Region = QRect(0, 0, cols, rows);
        ReadRegion(fields, cols, rows, output.Region);
        ReadLayout(fields, output);
        int order = int(output.Order);
        fields.Choice(QStringLiteral("colorOrder"), Orders, order);
        output.Order = ColorOrder(order);
        fields.Double(QStringLiteral("gamma"), 0.1, 5.0, output.Gamma);
        fields.Int(QStringLiteral("brightness"), 0, 100, output.Brightness);
        fields.Int(QStringLiteral("milliampsPerLed"), 1, 1000, output.MilliampsPerLed);
        fields.Int(QStringLiteral("maxMilliamps"), 0, 1000000, output.MaxMilliamps);
        fields.Int(QStringLiteral("fps"), 1, TPixelOutput::MaxFps, output.Fps);
        fields.Bool(QStringLiteral("enabled"), output.Enabled);
        ReadUniverses(fields, output, qint64(output.Region.width()) * output.Region.height());
        if (const auto error = fields.Finish())
            return *error;
        read.append(output);
    }
    return read;
}

TBoardRead<QList<TOutputChange>> ReadChanges(const QByteArray& body, const QStringList& names)
{
    const TBoardRead<QJsonValue> document = BoardJson::ParseDocument(body);
    if (!document.Ok())
        return document.Error();
    if (!document.Value().isObject())
        return TBoardError { QString(), QStringLiteral("must be an object of output name: {\"enabled\", \"gamma\", \"brightness\", \"fps\"}") };
    const QJsonObject object = document.Value().toObject();
    QList<TOutputChange> changes;
    for (auto it = object.begin(); it != object.end(); ++it) {
        TOutputChange change;
        change.Output = int(names.indexOf(it.key()));
        if (change.Output < 0)
            return TBoardError { it.key(), QStringLiteral("no output is named \"%1\"").arg(it.key()) };
        if (!it.value().isObject())
            return TBoardError { it.key(), QStringLiteral("must be an object {\"enabled\", \"gamma\", \"brightness\", \"fps\"}") };
        TJsonFields fields(it.value().toObject(), it.key());
        for (const char* fixed : { "host", "port", "protocol", "universe", "region" }) {
            if (fields.Has(QLatin1String(fixed)))
                return TBoardError { fields.PathOf(QLatin1String(fixed)), QStringLiteral("comes from the board file only") };
        }
        bool enabled = false;
        double gamma = 1;
        int brightness = 100, fps = 40;
        if (fields.Has(QStringLiteral("enabled")) && fields.Bool(QStringLiteral("enabled"), enabled))
            change.Enabled = enabled;
        if (fields.Has(QStringLiteral("gamma")) && fields.Double(QStringLiteral("gamma"), 0.1, 5.0, gamma))
            change.Gamma = gamma;
        if (fields.Has(QStringLiteral("brightness")) && fields.Int(QStringLiteral("brightness"), 0, 100, brightness))
            change.Brightness = brightness;
        if (fields.Has(QStringLiteral("fps")) && fields.Int(QStringLiteral("fps"), 1, TPixelOutput::MaxFps, fps))
            change.Fps = fps;
        if (const auto error = fields.Finish())
            return *error;
        changes.append(change);
    }
    return changes;
}

}
