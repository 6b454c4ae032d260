/*
 * Builds the config messages that make a board appear in Home Assistant, as plain topic and JSON
 * pairs, with no state and no network of its own. configs() walks the board's zones and presets
 * and gives each entity's own keys to entity(), which lays them over the keys from common() and
 * forms the topic. The topic endings written here have to agree with those THomeAssistant
 * subscribes to, publishes and compares in command().
 */
#include "discovery.h"

#include <QJsonArray>

namespace {

// The device's identifiers hold the node id alone, so the entities of one board share one device.
// The availability topic takes the board's name as it is, unique_id the cleaned one: "Hall 2"
// gives panneau/Hall 2/status beside panneau-board_Hall_2_light.
QJsonObject common(const TDiscoveryBoard& board, const QString& objectId, const QString& name)
{
    const QString node = Discovery::nodeId(board.name);
    return {
        { QStringLiteral("name"), name },
        { QStringLiteral("unique_id"), node + QLatin1Char('_') + objectId },
        { QStringLiteral("availability_topic"), QStringLiteral("panneau/%1/status").arg(board.name) },
        { QStringLiteral("payload_available"), QStringLiteral("online") },
        { QStringLiteral("payload_not_available"), QStringLiteral("offline") },
        { QStringLiteral("device"),
          QJsonObject { { QStringLiteral("identifiers"), QJsonArray { node } },
                        { QStringLiteral("name"), board.name },
                        { QStringLiteral("model"), QStringLiteral("panneau-board") },
                        { QStringLiteral("manufacturer"), QStringLiteral("Panneau") },
                        { QStringLiteral("sw_version"), board.version } } },
        { QStringLiteral("origin"), QJsonObject { { QStringLiteral("name"), QStringLiteral("panneau-board") },
                                                  { QStringLiteral("sw_version"), board.version } } },
    };
}

TDiscoveryConfig entity(const TDiscoveryBoard& board, const QString& component, const QString& objectId, const QString& name,
                        const QJsonObject& own)
{
    QJsonObject config = common(board, objectId, name);
    // insert() replaces a key that is there already, so an entity's own key wins over a common one
    // of the same name.
    for (auto it = own.begin(); it != own.end(); ++it)
        config.insert(it.key(), it.value());
    return { QStringLiteral("%1/%2/%3/%4/config").arg(board.prefix, component, Discovery::nodeId(board.name), objectId), config };
}

}

namespace Discovery {

QString base(const QString& name)
{
    return QStringLiteral("panneau/%1/ha").arg(name);
}

QString nodeId(const QString& name)
{
    QString node = QStringLiteral("panneau-board_");
    // Puts one '_' for each UTF-16 unit it cannot keep. isLetterOrNumber() takes letters of any
    // script, hence the limit to ASCII: "Hall é-1" becomes panneau-board_Hall__-1.
    for (const QChar c : name)
        node.append((c.isLetterOrNumber() && c.unicode() < 0x80) || c == QLatin1Char('-') ? c : QLatin1Char('_'));
    return node;
}

bool isPrefix(const QString& prefix)
{
    if (prefix.isEmpty() || prefix.size() > 128 || prefix.startsWith(QLatin1Char('/')) || prefix.endsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : prefix) {
        // MQTT keeps '+' and '#' for subscription filters, and the prefix also goes into topics
        // that are published to.
        if (c == QLatin1Char('+') || c == QLatin1Char('#') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

QString shortState(const QString& text)
{
    if (text.size() <= maxState)
        return text;
    // Counts UTF-16 units. If the 255th, at index 254, is the first half of a surrogate pair, the
    // cut falls at 254 and drops the pair whole; otherwise 255 units are kept.
    const int cut = text.at(maxState - 1).isHighSurrogate() ? maxState - 1 : maxState;
    return text.left(cut);
}

// The light, the notify and the two buttons are there for any board; each zone adds two entities
// and a preset list one more. Two zones and some presets give 4 + 2 * 2 + 1 = 9 configs.
QList<TDiscoveryConfig> configs(const TDiscoveryBoard& board)
{
    const QString root = base(board.name);
    QList<TDiscoveryConfig> configs;
    // brightness_scale goes with the 0 to 100 that THomeAssistant reads and publishes; without it
    // Home Assistant would count to 255.
    configs.append(entity(board, QStringLiteral("light"), QStringLiteral("light"), QStringLiteral("Light"),
                          { { QStringLiteral("command_topic"), root + QStringLiteral("/light/set") },
                            { QStringLiteral("state_topic"), root + QStringLiteral("/light/state") },
                            { QStringLiteral("payload_on"), QStringLiteral("ON") },
                            { QStringLiteral("payload_off"), QStringLiteral("OFF") },
                            { QStringLiteral("brightness_command_topic"), root + QStringLiteral("/brightness/set") },
                            { QStringLiteral("brightness_state_topic"), root + QStringLiteral("/brightness/state") },
                            { QStringLiteral("brightness_scale"), 100 } }));
    configs.append(entity(board, QStringLiteral("notify"), QStringLiteral("notify"), QStringLiteral("Message"),
                          { { QStringLiteral("command_topic"), root + QStringLiteral("/notify") } }));
    for (const QString& zone : board.zones) {
        const QString zoneRoot = root + QStringLiteral("/zones/") + zone;
        // A minimum of 0 lets an empty text be sent, which command() takes as clearing the zone.
        configs.append(entity(board, QStringLiteral("text"), QStringLiteral("text_") + zone, zone + QStringLiteral(" text"),
                              { { QStringLiteral("command_topic"), zoneRoot + QStringLiteral("/text/set") },
                                { QStringLiteral("state_topic"), zoneRoot + QStringLiteral("/text/state") },
                                { QStringLiteral("min"), 0 },
                                { QStringLiteral("max"), maxState } }));
        configs.append(entity(board, QStringLiteral("sensor"), QStringLiteral("showing_") + zone, zone + QStringLiteral(" showing"),
                              { { QStringLiteral("state_topic"), zoneRoot + QStringLiteral("/showing") } }));
    }
    // Home Assistant refuses a select without options.
    if (!board.presets.isEmpty()) {
        configs.append(entity(board, QStringLiteral("select"), QStringLiteral("preset"), QStringLiteral("Preset"),
                              { { QStringLiteral("command_topic"), root + QStringLiteral("/preset/set") },
                                { QStringLiteral("state_topic"), root + QStringLiteral("/preset/state") },
                                { QStringLiteral("options"), QJsonArray::fromStringList(board.presets) } }));
    }
    configs.append(entity(board, QStringLiteral("button"), QStringLiteral("dismiss"), QStringLiteral("Dismiss message"),
                          { { QStringLiteral("command_topic"), root + QStringLiteral("/dismiss") },
                            { QStringLiteral("payload_press"), QStringLiteral("PRESS") } }));
    configs.append(entity(board, QStringLiteral("button"), QStringLiteral("next"), QStringLiteral("Next message"),
                          { { QStringLiteral("command_topic"), root + QStringLiteral("/next") },
                            { QStringLiteral("payload_press"), QStringLiteral("PRESS") } }));
    return configs;
}

}
