#pragma once

#include "boardread.h"

#include <panneau/ledtypes.h>

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// One controller of real LEDs as the board file sets it up: where it is,
// which spots its strand lies under and how, and how its frames are made.
struct TOutputConfig
{
    QString Name;
    Panneau::Leds::Protocol Protocol { Panneau::Leds::Protocol::Ddp };
    QString Host;
    // 0: the protocol's own.
    int Port { 0 };
    // E1.31: the first universe; Art-Net: the first port-address.
    int Universe { 1 };
    int ChannelsPerUniverse { 510 };
    QRect Region;
    Panneau::Leds::StartCorner Start { Panneau::Leds::StartCorner::TopLeft };
    Panneau::Leds::StrandDirection Direction { Panneau::Leds::StrandDirection::Rows };
    bool Serpentine { false };
    Panneau::Leds::ColorOrder Order { Panneau::Leds::ColorOrder::RGB };
    double Gamma { 1.0 };
    int Brightness { 100 };
    int MilliampsPerLed { 55 };
    int MaxMilliamps { 0 };
    int Fps { 40 };
    int Priority { 100 };
    // E1.31: the sync universe (0: none); Art-Net: ArtSync on or off.
    int SyncUniverse { 0 };
    bool ArtSync { false };
    bool Multicast { false };
    bool Enabled { true };
};

// What a client may change of an output while the board runs: never
// where it sends.
struct TOutputChange
{
    int Output { -1 };
    std::optional<bool> Enabled;
    std::optional<double> Gamma;
    std::optional<int> Brightness;
    std::optional<int> Fps;
};

namespace BoardOutputs {
constexpr int MaxOutputs = 64;
// The board file's "outputs", for a board of cols x rows spots.
TBoardRead<QList<TOutputConfig>> Read(const QJsonValue& value, int cols, int rows, const QString& path = QStringLiteral("outputs"));
// A body of PUT /api/outputs: {"<output name>": {"enabled", "gamma",
// "brightness", "fps"}, …}, for the outputs named `names`.
TBoardRead<QList<TOutputChange>> ReadChanges(const QByteArray& body, const QStringList& names);
QString ProtocolName(Panneau::Leds::Protocol protocol);
}
