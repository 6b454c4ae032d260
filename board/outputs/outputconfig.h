#pragma once

#include "boardread.h"

#include <panneau/ledtypes.h>

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

class TJsonFields;

// One controller of real LEDs as the board file sets it up: where it is,
// which spots its strand lies under and how, and how its frames are made.
struct TOutputConfig
{
    QString name;
    Panneau::Leds::Protocol protocol { Panneau::Leds::Protocol::Ddp };
    QString host;
    // 0: the protocol's own.
    int port { 0 };
    // E1.31: the first universe; Art-Net: the first port-address.
    int universe { 1 };
    int channelsPerUniverse { 510 };
    QRect region;
    Panneau::Leds::StartCorner start { Panneau::Leds::StartCorner::TopLeft };
    Panneau::Leds::StrandDirection direction { Panneau::Leds::StrandDirection::Rows };
    bool serpentine { false };
    Panneau::Leds::ColorOrder order { Panneau::Leds::ColorOrder::RGB };
    double gamma { 1.0 };
    int brightness { 100 };
    int milliampsPerLed { 55 };
    int maxMilliamps { 0 };
    int fps { 40 };
    int priority { 100 };
    // E1.31: the sync universe (0: none); Art-Net: ArtSync on or off.
    int syncUniverse { 0 };
    bool artSync { false };
    bool multicast { false };
    bool enabled { true };
};

// What a client may change of an output while the board runs: never
// where it sends.
struct TOutputChange
{
    int output { -1 };
    std::optional<bool> enabled;
    std::optional<double> gamma;
    std::optional<int> brightness;
    std::optional<int> fps;
};

namespace BoardOutputs {
constexpr int MaxOutputs = 64;
// The board file's "outputs", for a board of cols x rows spots.
TBoardRead<QList<TOutputConfig>> read(const QJsonValue& value, int cols, int rows, const QString& path = QStringLiteral("outputs"));
// A body of PUT /api/outputs: {"<output name>": {"enabled", "gamma",
// "brightness", "fps"}, …}, for the outputs named `names`.
TBoardRead<QList<TOutputChange>> readChanges(const QByteArray& body, const QStringList& names);
QString protocolName(Panneau::Leds::Protocol protocol);
// "ddp", "e131", "artnet", in the order of Panneau::Leds::Protocol.
const QStringList& protocolNames();
// A strand's "layout" in `fields`: {"start", "direction", "serpentine"},
// each left as it is when not given; false, with the error in `fields`,
// for a bad one. Outputs and inputs lay out their strands alike.
bool readLayout(TJsonFields& fields, Panneau::Leds::StartCorner& start, Panneau::Leds::StrandDirection& direction,
                bool& serpentine);
}
