#pragma once

#include "boardlook.h"
#include "boardmessage.h"
#include "boardread.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A named set of playlists and a look from the board file: switching to
// it replaces the playlists of the zones it names and puts its look over
// the clients' one; the other zones keep what they show.
struct TBoardPreset
{
    QMap<QString, QList<TBoardMessage>> playlists;
    TBoardLook look;
};

namespace BoardPreset {
constexpr int maxPresets = 64;

// The board file's "presets": an object of name: {"playlists", "look"},
// names as message ids, zones among `zones`.
TBoardRead<QMap<QString, TBoardPreset>> read(const QJsonValue& value, const QStringList& zones, const TBoardAssets& assets);

// What PUT /api/power and the power topic take: {"on": true | false}.
TBoardRead<bool> readPower(const QByteArray& json);
// What PUT /api/preset and the preset topic take: {"preset": NAME}.
TBoardRead<QString> readPresetName(const QByteArray& json);
}
