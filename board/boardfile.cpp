#include "boardfile.h"

#include "jsonfields_p.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>

using namespace Panneau;

namespace {

bool ReadZones(TJsonFields& fields, TBoardFile& board)
{
    const QString key = QStringLiteral("zones");
    const QJsonValue value = fields.Take(key);
    if (fields.Failed() || value.isUndefined())
        return !fields.Failed();
    if (!value.isArray() || value.toArray().isEmpty() || value.toArray().size() > BoardFile::MaxZones)
        return fields.Fail(key, QStringLiteral("must be an array of 1 to %1 zones").arg(BoardFile::MaxZones));
    const QJsonArray zones = value.toArray();
    board.Zones.clear();
    QSet<QString> names;
    for (qsizetype i = 0; i < zones.size(); ++i) {
        const QString path = QStringLiteral("zones[%1]").arg(i);
        if (!zones[i].isObject())
            return fields.Fail(path, QStringLiteral("must be a zone {\"name\", \"x\", \"y\", \"width\", \"height\"}"));
        TJsonFields zone(zones[i].toObject(), path);
        TBoardZone z;
        int x = 0, y = 0, width = 0, height = 0;
        if (!zone.Has(QStringLiteral("name")))
            zone.Fail(zone.PathOf(QStringLiteral("name")), QStringLiteral("is required"));
        zone.String(QStringLiteral("name"), 32, z.Name);
        if (!zone.Failed() && !BoardFile::IsZoneName(z.Name))
            zone.Fail(zone.PathOf(QStringLiteral("name")),
                      QStringLiteral("must be 1 to 32 letters, digits, '-' or '_', and not all digits"));
        if (!zone.Failed() && names.contains(z.Name))
            zone.Fail(zone.PathOf(QStringLiteral("name")), QStringLiteral("\"%1\" names another zone too").arg(z.Name));
        zone.Int(QStringLiteral("x"), 0, board.Cols - 1, x);
        zone.Int(QStringLiteral("y"), 0, board.Rows - 1, y);
        // Unless given, a zone takes what is left of the board.
        width = board.Cols - x;
        height = board.Rows - y;
        zone.Int(QStringLiteral("width"), 1, board.Cols - x, width);
        zone.Int(QStringLiteral("height"), 1, board.Rows - y, height);
        if (const auto error = zone.Finish())
            return fields.Fail(error->Field, error->Message);
        z.Rect = QRect(x, y, width, height);
        for (qsizetype j = 0; j < board.Zones.size(); ++j) {
            if (board.Zones[j].Rect.intersects(z.Rect))
                return fields.Fail(path, QStringLiteral("overlaps zones[%1] (\"%2\")").arg(j).arg(board.Zones[j].Name));
        }
        names.insert(z.Name);
        board.Zones.append(z);
    }
    return true;
}

bool ReadFolder(TJsonFields& fields, const QString& key, const QString& baseDir, QString& out)
{
    QString folder;
    if (!fields.String(key, 4096, folder) || !fields.Has(key))
        return !fields.Failed();
    const QFileInfo info(QDir(baseDir).absoluteFilePath(folder));
    if (folder.isEmpty() || !info.isDir())
        return fields.Fail(fields.PathOf(key), QStringLiteral("\"%1\" is not a folder").arg(folder));
    out = info.canonicalFilePath();
    return true;
}

bool ReadFolders(TJsonFields& fields, const QString& baseDir, TBoardFile& board)
{
    const QJsonValue value = fields.Take(QStringLiteral("folders"));
    if (fields.Failed() || value.isUndefined())
        return !fields.Failed();
    if (!value.isObject())
        return fields.Fail(QStringLiteral("folders"), QStringLiteral("must be an object {\"fonts\", \"pictures\"}"));
    TJsonFields folders(value.toObject(), QStringLiteral("folders"));
    ReadFolder(folders, QStringLiteral("fonts"), baseDir, board.Assets.Fonts);
    ReadFolder(folders, QStringLiteral("pictures"), baseDir, board.Assets.Pictures);
    if (const auto error = folders.Finish())
        return fields.Fail(error->Field, error->Message);
    return true;
}

bool ReadPlaylists(TJsonFields& fields, TBoardFile& board)
{
    const QJsonValue value = fields.Take(QStringLiteral("playlists"));
    if (fields.Failed() || value.isUndefined())
        return !fields.Failed();
    if (!value.isObject())
        return fields.Fail(QStringLiteral("playlists"), QStringLiteral("must be an object of zone name: array of messages"));
    const QJsonObject playlists = value.toObject();
    for (auto it = playlists.begin(); it != playlists.end(); ++it) {
        const QString path = QStringLiteral("playlists.") + it.key();
        const bool known = std::any_of(board.Zones.begin(), board.Zones.end(),
                                       [&](const TBoardZone& zone) { return zone.Name == it.key(); });
        if (!known)
            return fields.Fail(path, QStringLiteral("no zone is named \"%1\"").arg(it.key()));
        TBoardRead<QList<TBoardMessage>> messages = BoardMessage::ReadList(it.value(), board.Assets, path);
        if (!messages.Ok())
            return fields.Fail(messages.Error().Field, messages.Error().Message);
        board.Playlists.insert(it.key(), messages.Value());
    }
    return true;
}

}

namespace BoardFile {

TBoardFile DefaultBoard()
{
    TBoardFile board;
    board.Zones = { TBoardZone { QStringLiteral("main"), QRect(0, 0, board.Cols, board.Rows) } };
    return board;
}

bool IsZoneName(const QString& name)
{
    if (name.isEmpty() || name.size() > 32)
        return false;
    bool digitsOnly = true;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool digit = u >= '0' && u <= '9';
        if (!digit && !(u >= 'a' && u <= 'z') && !(u >= 'A' && u <= 'Z') && u != '-' && u != '_')
            return false;
        digitsOnly = digitsOnly && digit;
    }
    return !digitsOnly;
}

TBoardRead<TBoardFile> Read(const QByteArray& json, const QString& baseDir)
{
    const TBoardRead<QJsonValue> document = BoardJson::ParseDocument(json);
    if (!document.Ok())
        return document.Error();
    if (!document.Value().isObject())
        return TBoardError { QString(), QStringLiteral("a board file is a JSON object") };
    TJsonFields fields(document.Value().toObject(), QString());
    TBoardFile board = DefaultBoard();
    fields.Int(QStringLiteral("width"), 1, MaxCols, board.Cols);
    fields.Int(QStringLiteral("height"), 1, MaxRows, board.Rows);
    board.Zones = { TBoardZone { QStringLiteral("main"), QRect(0, 0, board.Cols, board.Rows) } };
    const QJsonValue spot = fields.Take(QStringLiteral("spot"));
    if (!fields.Failed() && !spot.isUndefined()) {
        if (!spot.isObject()) {
            fields.Fail(QStringLiteral("spot"), QStringLiteral("must be an object {\"width\", \"height\"} in pixels"));
        } else {
            TJsonFields size(spot.toObject(), QStringLiteral("spot"));
            size.Int(QStringLiteral("width"), 1, MaxSpotSize, board.SpotWidth);
            size.Int(QStringLiteral("height"), 1, MaxSpotSize, board.SpotHeight);
            if (const auto error = size.Finish())
                fields.Fail(error->Field, error->Message);
        }
    }
    const QJsonValue look = fields.Take(QStringLiteral("look"));
    if (!fields.Failed() && !look.isUndefined()) {
        const TBoardRead<TBoardLook> read = BoardLook::Read(look, QStringLiteral("look"));
        if (read.Ok())
            board.Look = read.Value();
        else
            fields.Fail(read.Error().Field, read.Error().Message);
    }
    ReadZones(fields, board);
    ReadFolders(fields, baseDir, board);
    ReadPlaylists(fields, board);
    const QJsonValue presets = fields.Take(QStringLiteral("presets"));
    if (!fields.Failed() && !presets.isUndefined()) {
        QStringList zones;
        for (const TBoardZone& zone : std::as_const(board.Zones))
            zones.append(zone.Name);
        const TBoardRead<QMap<QString, TBoardPreset>> read = BoardPreset::read(presets, zones, board.Assets);
        if (read.Ok())
            board.presets = read.Value();
        else
            fields.Fail(read.Error().Field, read.Error().Message);
    }
    const QJsonValue location = fields.Take(QStringLiteral("location"));
    if (!fields.Failed() && !location.isUndefined()) {
        const TBoardRead<TLocation> read = Schedule::readLocation(location);
        if (read.Ok())
            board.location = read.Value();
        else
            fields.Fail(read.Error().Field, read.Error().Message);
    }
    const QJsonValue schedule = fields.Take(QStringLiteral("schedule"));
    if (!fields.Failed() && !schedule.isUndefined()) {
        const TBoardRead<QList<TSchedulePeriod>> read = Schedule::read(schedule, board.location, board.presets.keys());
        if (read.Ok()) {
            board.Schedule = read.Value();
            board.scheduleJson = schedule.toArray();
        } else {
            fields.Fail(read.Error().Field, read.Error().Message);
        }
    }
    const QJsonValue outputs = fields.Take(QStringLiteral("outputs"));
    if (!fields.Failed() && !outputs.isUndefined()) {
        const TBoardRead<QList<TOutputConfig>> read = BoardOutputs::Read(outputs, board.Cols, board.Rows);
        if (read.Ok())
            board.Outputs = read.Value();
        else
            fields.Fail(read.Error().Field, read.Error().Message);
    }
    if (const auto error = fields.Finish())
        return *error;
    return board;
}


}
