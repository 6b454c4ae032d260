#pragma once

#include "boardlook.h"
#include "boardmessage.h"
#include "boardpreset.h"
#include "boardread.h"
#include "inputs/inputconfig.h"
#include "outputs/outputconfig.h"
#include "schedule/schedule.h"
#include "sources/sourceconfig.h"

#include <QJsonArray>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRect>
#include <QString>
#include <QTime>

// A named rectangle of spots.
struct TBoardZone
{
    QString name;
    QRect rect;
};

// What a board file sets up: the board, its zones, where fonts and
// pictures may come from, what the zones start with and when the board
// dims. Without a file a board is defaultBoard().
struct TBoardFile
{
    int cols { 64 };
    int rows { 8 };
    int spotWidth { 8 };
    int spotHeight { 8 };
    TBoardLook look;
    QList<TBoardZone> zones;
    TBoardAssets assets;
    // Each zone's starting playlist, by the zone's name.
    QMap<QString, QList<TBoardMessage>> playlists;
    QList<TSchedulePeriod> schedule;
    // The schedule as the file gives it, for clients to show.
    QJsonArray scheduleJson;
    // Where the board stands, for a schedule that follows the sun.
    std::optional<TLocation> location;
    // The controllers of real LEDs that the board drives.
    QList<TOutputConfig> outputs;
    // By name.
    QMap<QString, TBoardPreset> presets;
    // The streams from lighting software that zones show.
    QList<TInputConfig> inputs;
    // Texts the board fetches itself; their names are in Assets.sources.
    QList<TSourceConfig> sources;
};

namespace BoardFile {
constexpr int MaxCols = 1024;
constexpr int MaxRows = 256;
constexpr int MaxSpotSize = 64;
constexpr int MaxZones = 64;

// One zone named "main" over the whole board.
TBoardFile defaultBoard();
// A board file's bytes; its folders are taken relative to `baseDir`
// and must exist there.
TBoardRead<TBoardFile> read(const QByteArray& json, const QString& baseDir);
// Whether `name` may name a zone: 1 to 32 letters, digits, '-' or '_',
// not all digits, so that a zone in a path is its name when one matches
// and its index otherwise.
bool isZoneName(const QString& name);
}
