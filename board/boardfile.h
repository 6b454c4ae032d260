#pragma once

#include "boardlook.h"
#include "boardmessage.h"
#include "boardpreset.h"
#include "boardread.h"
#include "outputs/outputconfig.h"
#include "schedule/schedule.h"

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
    QString Name;
    QRect Rect;
};

// What a board file sets up: the board, its zones, where fonts and
// pictures may come from, what the zones start with and when the board
// dims. Without a file a board is DefaultBoard().
struct TBoardFile
{
    int Cols { 64 };
    int Rows { 8 };
    int SpotWidth { 8 };
    int SpotHeight { 8 };
    TBoardLook Look;
    QList<TBoardZone> Zones;
    TBoardAssets Assets;
    // Each zone's starting playlist, by the zone's name.
    QMap<QString, QList<TBoardMessage>> Playlists;
    QList<TSchedulePeriod> Schedule;
    // The schedule as the file gives it, for clients to show.
    QJsonArray scheduleJson;
    // Where the board stands, for a schedule that follows the sun.
    std::optional<TLocation> location;
    // The controllers of real LEDs that the board drives.
    QList<TOutputConfig> Outputs;
    // By name.
    QMap<QString, TBoardPreset> presets;
};

namespace BoardFile {
constexpr int MaxCols = 1024;
constexpr int MaxRows = 256;
constexpr int MaxSpotSize = 64;
constexpr int MaxZones = 64;

// One zone named "main" over the whole board.
TBoardFile DefaultBoard();
// A board file's bytes; its folders are taken relative to `baseDir`
// and must exist there.
TBoardRead<TBoardFile> Read(const QByteArray& json, const QString& baseDir);
// Whether `name` may name a zone: 1 to 32 letters, digits, '-' or '_',
// not all digits, so that a zone in a path is its name when one matches
// and its index otherwise.
bool IsZoneName(const QString& name);
}
