#pragma once

#include "boardread.h"

#include <panneau/strandlayout.h>

#include <QJsonValue>
#include <QList>
#include <QString>

struct TBoardZone;

// One stream that the board takes from lighting software, as its file
// sets it up: the protocol and where it listens, the universes, and the
// zone (or the whole board) that shows it, with the strand's layout as
// the outputs have it.
struct TInputConfig
{
    QString name;
    Panneau::Leds::Protocol protocol { Panneau::Leds::Protocol::Ddp };
    // Loopback unless the file names another address: the protocols have
    // no authentication.
    QString address { QStringLiteral("127.0.0.1") };
    // 0: the protocol's own.
    int port { 0 };
    // E1.31: the first universe; Art-Net: the first port-address.
    int universe { 1 };
    int channelsPerUniverse { 510 };
    // E1.31: takes its universes' multicast groups on the address's
    // interface.
    bool multicast { false };
    int timeoutMs { 2500 };
    // The zone's index, or -1 for the whole board.
    int zone { -1 };
    Panneau::Leds::StrandLayout layout;
};

namespace BoardInputs {
constexpr int MaxInputs = 16;
// The board file's "inputs", for a board of cols x rows spots and its zones.
TBoardRead<QList<TInputConfig>> read(const QJsonValue& value, int cols, int rows, const QList<TBoardZone>& zones,
                                     const QString& path = QStringLiteral("inputs"));
}
