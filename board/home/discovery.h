#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// What a board tells Home Assistant's MQTT discovery, as plain data: one
// device with a light (on/off and brightness, 0 to 100), a notify, a text
// and a sensor per zone, a select of the presets when there are any, and
// two buttons; each config retained under
// PREFIX/<component>/<node_id>/<object_id>/config. The commands and
// states have topics of their own under panneau/NAME/ha/, in Home
// Assistant's payloads (ON/OFF, a number, plain text, PRESS), beside the
// board's JSON topics.
struct TDiscoveryBoard
{
    QString prefix { QStringLiteral("homeassistant") };
    QString name;
    QString version;
    QStringList zones;
    QStringList presets;
};

struct TDiscoveryConfig
{
    QString topic;
    QJsonObject config;
};

namespace Discovery {
// The longest state Home Assistant keeps for a text or a sensor.
constexpr int maxState = 255;

// "panneau/NAME/ha", the root of the commands and states.
QString base(const QString& name);
// NAME as a node id: letters, digits, '_' and '-' alone.
QString nodeId(const QString& name);
QList<TDiscoveryConfig> configs(const TDiscoveryBoard& board);
// Whether `prefix` may be a discovery prefix: topic levels without
// wildcards.
bool isPrefix(const QString& prefix);
// A state cut to what Home Assistant keeps, on a character's boundary.
QString shortState(const QString& text);
}
