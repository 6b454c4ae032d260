/*
 * Reads the board file's array of inputs into TInputConfig values, or gives the error of the first
 * input refused, with its path. read() takes the inputs in order and checks each against the zones
 * and against those accepted before it; readUniverses() adds the fields that depend on the
 * protocol. The order of steps matters: the zone settles the region, the region the byte count,
 * and the byte count the last universe. One bad input refuses the whole list.
 */
#include "inputconfig.h"

#include "boardfile.h"
#include "outputs/outputconfig.h"
#include "jsonfields_p.h"

#include <panneau/artnet.h>
#include <panneau/e131.h>

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>

using namespace Panneau::Leds;

namespace {

void readUniverses(TJsonFields& fields, TInputConfig& input)
{
    const qint64 bytes = qint64(input.layout.region.width()) * input.layout.region.height() * 3;
    if (input.protocol == Protocol::E131) {
        fields.readInt(QStringLiteral("universe"), E131::MinUniverse, E131::MaxUniverse, input.universe);
        fields.readInt(QStringLiteral("channelsPerUniverse"), 1, E131::MaxSlots, input.channelsPerUniverse);
        fields.readBool(QStringLiteral("multicast"), input.multicast);
        // Rounds the number of universes up and counts the first one in: 768 bytes at 510 channels
        // from universe 1 need (768 + 509) / 510 = 2 universes, so the last is 1 + 2 - 1 = 2.
        const qint64 last = input.universe + (bytes + input.channelsPerUniverse - 1) / input.channelsPerUniverse - 1;
        if (!fields.failed() && last > E131::MaxUniverse)
            fields.fail(fields.pathOf(QStringLiteral("universe")),
                        QStringLiteral("the zone's %1 LEDs from universe %2 would need universe %3, beyond %4")
                            .arg(bytes / 3).arg(input.universe).arg(last).arg(E131::MaxUniverse));
    } else if (input.protocol == Protocol::ArtNet) {
        // Art-Net's three numbers are read apart and joined into one port-address: net 1, subnet
        // 2, universe 3 is 256 + 32 + 3 = 291. The stream counts on from there, across subnet
        // borders, up to the highest port-address.
        int net = 0, subNet = 0, universe = 0;
        fields.readInt(QStringLiteral("net"), 0, ArtNet::MaxNet, net);
        fields.readInt(QStringLiteral("subnet"), 0, ArtNet::MaxSubNet, subNet);
        fields.readInt(QStringLiteral("universe"), 0, ArtNet::MaxUniverse, universe);
        fields.readInt(QStringLiteral("channelsPerUniverse"), 1, ArtNet::MaxLength, input.channelsPerUniverse);
        input.universe = ArtNet::portAddress(net, subNet, universe);
        const qint64 last = input.universe + (bytes + input.channelsPerUniverse - 1) / input.channelsPerUniverse - 1;
        if (!fields.failed() && last > ArtNet::MaxPortAddress)
            fields.fail(fields.pathOf(QStringLiteral("universe")),
                        QStringLiteral("the zone's %1 LEDs would need port-address %2, beyond %3").arg(bytes / 3).arg(last).arg(ArtNet::MaxPortAddress));
    }
}

}

namespace BoardInputs {

TBoardRead<QList<TInputConfig>> read(const QJsonValue& value, int cols, int rows, const QList<TBoardZone>& zones, const QString& path)
{
    if (!value.isArray() || value.toArray().size() > MaxInputs)
        return TBoardError { path, QStringLiteral("must be an array of up to %1 inputs").arg(MaxInputs) };
    const QJsonArray inputs = value.toArray();
    QList<TInputConfig> read;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const QString at = QStringLiteral("%1[%2]").arg(path).arg(i);
        if (!inputs[i].isObject())
            return TBoardError { at, QStringLiteral("must be an input {\"protocol\", \"zone\", …}") };
        TJsonFields fields(inputs[i].toObject(), at);
        TInputConfig input;
        // The name used when none is given, counted from 1. It goes through the same checks, so an
        // unnamed second input clashes with a first one named input-2.
        input.name = QStringLiteral("input-%1").arg(i + 1);
        fields.readString(QStringLiteral("name"), 32, input.name);
        if (!fields.failed() && !BoardFile::isZoneName(input.name))
            fields.fail(fields.pathOf(QStringLiteral("name")), QStringLiteral("must be 1 to 32 letters, digits, '-' or '_', and not all digits"));
        for (const TInputConfig& other : std::as_const(read)) {
            if (!fields.failed() && other.name == input.name)
                fields.fail(fields.pathOf(QStringLiteral("name")), QStringLiteral("\"%1\" names another input too").arg(input.name));
        }
        int protocol = -1;
        if (!fields.has(QStringLiteral("protocol")))
            fields.fail(fields.pathOf(QStringLiteral("protocol")), QStringLiteral("is required: one of %1").arg(BoardOutputs::protocolNames().join(QStringLiteral(", "))));
        fields.readChoice(QStringLiteral("protocol"), BoardOutputs::protocolNames(), protocol);
        // The choice is an index into protocolNames(), so that list has to keep the order of the
        // Protocol enum. qMax keeps the -1 of a missing protocol out of the cast.
        input.protocol = Protocol(qMax(0, protocol));
        QString zone;
        fields.readString(QStringLiteral("zone"), 32, zone);
        input.layout.region = QRect(0, 0, cols, rows);
        if (!fields.failed() && fields.has(QStringLiteral("zone"))) {
            input.zone = -1;
            for (int z = 0; z < zones.size(); ++z) {
                if (zones[z].name == zone)
                    input.zone = z;
            }
            if (input.zone < 0)
                fields.fail(fields.pathOf(QStringLiteral("zone")), QStringLiteral("no zone is named \"%1\"").arg(zone));
            else
                input.layout.region = zones[input.zone].rect;
        }
        fields.readString(QStringLiteral("address"), 64, input.address);
        // Only the form is checked: a host name is refused here, while an address this machine
        // lacks shows up in TBoardInputs::listen().
        if (!fields.failed() && QHostAddress(input.address).isNull())
            fields.fail(fields.pathOf(QStringLiteral("address")), QStringLiteral("\"%1\" is not an IP address of this machine's").arg(input.address));
        fields.readInt(QStringLiteral("port"), 1, 65535, input.port);
        BoardOutputs::readLayout(fields, input.layout.start, input.layout.direction, input.layout.serpentine);
        double timeout = input.timeoutMs / 1000.0;
        fields.readDouble(QStringLiteral("timeout"), 0.1, 60, timeout);
        // Rounds to the nearest millisecond instead of cutting: 1.2346 s gives 1235.
        input.timeoutMs = int(timeout * 1000 + 0.5);
        readUniverses(fields, input);
        // multicast is read in readUniverses(), so this check has to follow it.
        if (!fields.failed() && input.multicast && QHostAddress(input.address).isLoopback())
            fields.fail(fields.pathOf(QStringLiteral("multicast")), QStringLiteral("needs the address of a network interface other than loopback"));
        // Compares with the earlier inputs alone, so each pair is met once and the error names the
        // later one. A single shared pixel counts as an overlap, so an input for the whole board
        // leaves no room for one on a zone. Two inputs of one protocol can share a port only with
        // different addresses and no multicast on either side.
        for (qsizetype j = 0; j < read.size() && !fields.failed(); ++j) {
            const TInputConfig& other = read[j];
            if (other.layout.region.intersects(input.layout.region))
                fields.fail(at, QStringLiteral("shows over %1[%2] (\"%3\"): one input a zone").arg(path).arg(j).arg(other.name));
            else if (other.protocol == input.protocol && other.port == input.port
                     && (other.address == input.address || other.multicast || input.multicast))
                fields.fail(fields.pathOf(QStringLiteral("port")),
                            QStringLiteral("%1[%2] (\"%3\") listens there already: give this one a port of its own").arg(path).arg(j).arg(other.name));
        }
        if (const auto error = fields.finish())
            return *error;
        read.append(input);
    }
    return read;
}

}
