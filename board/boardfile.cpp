/*
 * Turns the JSON text of a board file into a checked TBoardFile, or into an error with the field
 * at fault. Reading starts from a default board and fills it section by section through one
 * TJsonFields, which also holds the failure: the section readers record it there and the end of
 * the reading returns it. The order matters, since later sections are checked against earlier
 * ones: the size before zones, outputs and inputs; folders and sources before the messages that
 * may use them; zones before playlists and presets; location and presets before the schedule.
 */
#include "boardfile.h"

#include "jsonfields_p.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>

using namespace Panneau;

namespace {

// Replaces the board's zones with those of the file, which must lie within the board and not
// overlap. Needs cols and rows already read, as they bound each position and size. Without the key
// it succeeds and the zones stay as they were.
bool readZones(TJsonFields& fields, TBoardFile& board)
{
    const QString key = QStringLiteral("zones");
    const QJsonValue value = fields.take(key);
    if (fields.failed() || value.isUndefined())
        return !fields.failed();
    if (!value.isArray() || value.toArray().isEmpty() || value.toArray().size() > BoardFile::MaxZones)
        return fields.fail(key, QStringLiteral("must be an array of 1 to %1 zones").arg(BoardFile::MaxZones));
    const QJsonArray zones = value.toArray();
    // The whole-board "main" zone set as the default would otherwise overlap the first zone read.
    board.zones.clear();
    QSet<QString> names;
    for (qsizetype i = 0; i < zones.size(); ++i) {
        const QString path = QStringLiteral("zones[%1]").arg(i);
        if (!zones[i].isObject())
            return fields.fail(path, QStringLiteral("must be a zone {\"name\", \"x\", \"y\", \"width\", \"height\"}"));
        TJsonFields zone(zones[i].toObject(), path);
        TBoardZone z;
        int x = 0, y = 0, width = 0, height = 0;
        if (!zone.has(QStringLiteral("name")))
            zone.fail(zone.pathOf(QStringLiteral("name")), QStringLiteral("is required"));
        zone.readString(QStringLiteral("name"), 32, z.name);
        if (!zone.failed() && !BoardFile::isZoneName(z.name))
            zone.fail(zone.pathOf(QStringLiteral("name")),
                      QStringLiteral("must be 1 to 32 letters, digits, '-' or '_', and not all digits"));
        // Playlists are keyed by zone name, so two zones cannot share one. Case counts: "Top" and
        // "top" are two zones.
        if (!zone.failed() && names.contains(z.name))
            zone.fail(zone.pathOf(QStringLiteral("name")), QStringLiteral("\"%1\" names another zone too").arg(z.name));
        zone.readInt(QStringLiteral("x"), 0, board.cols - 1, x);
        zone.readInt(QStringLiteral("y"), 0, board.rows - 1, y);
        // Unless given, a zone takes what is left of the board.
        width = board.cols - x;
        // On a board of 64 by 8, a zone at x 40, y 2 that gives no size gets 24 by 6. An accepted
        // x is at most cols - 1 and y at most rows - 1, so at least one spot is left each way and
        // the ranges below are not empty.
        height = board.rows - y;
        zone.readInt(QStringLiteral("width"), 1, board.cols - x, width);
        zone.readInt(QStringLiteral("height"), 1, board.rows - y, height);
        // Comes before the rectangle is used, so that the overlap test sees only numbers that
        // passed. The error is handed to the outer fields, since theirs is the one read() returns.
        if (const auto error = zone.finish())
            return fields.fail(error->field, error->message);
        z.rect = QRect(x, y, width, height);
        // Zones that only touch do not intersect: x 0 with width 32 covers columns 0 to 31, and
        // the next zone may start at 32. Each pair is tested once, and the later zone is reported
        // as the one at fault.
        for (qsizetype j = 0; j < board.zones.size(); ++j) {
            if (board.zones[j].rect.intersects(z.rect))
                return fields.fail(path, QStringLiteral("overlaps zones[%1] (\"%2\")").arg(j).arg(board.zones[j].name));
        }
        names.insert(z.name);
        board.zones.append(z);
    }
    return true;
}

// Sets `out` only when the key is there and names an existing folder; an absent key is no failure
// and leaves `out` alone.
bool readFolder(TJsonFields& fields, const QString& key, const QString& baseDir, QString& out)
{
    QString folder;
    if (!fields.readString(key, 4096, folder) || !fields.has(key))
        return !fields.failed();
    // An absolute path is taken as it is, a relative one from baseDir: "../fonts" with baseDir
    // /srv/board is /srv/fonts.
    const QFileInfo info(QDir(baseDir).absoluteFilePath(folder));
    // An empty name needs its own test, as it would resolve to baseDir itself and pass for a
    // folder.
    if (folder.isEmpty() || !info.isDir())
        return fields.fail(fields.pathOf(key), QStringLiteral("\"%1\" is not a folder").arg(folder));
    // Stored absolute, with links and ".." resolved, so later use depends on neither baseDir nor
    // the working directory.
    out = info.canonicalFilePath();
    return true;
}

bool readFolders(TJsonFields& fields, const QString& baseDir, TBoardFile& board)
{
    const QJsonValue value = fields.take(QStringLiteral("folders"));
    if (fields.failed() || value.isUndefined())
        return !fields.failed();
    if (!value.isObject())
        return fields.fail(QStringLiteral("folders"), QStringLiteral("must be an object {\"fonts\", \"pictures\"}"));
    TJsonFields folders(value.toObject(), QStringLiteral("folders"));
    // The results of these two calls are not looked at: a failure of either stays in `folders`,
    // and finish() gives it.
    readFolder(folders, QStringLiteral("fonts"), baseDir, board.assets.fonts);
    readFolder(folders, QStringLiteral("pictures"), baseDir, board.assets.pictures);
    if (const auto error = folders.finish())
        return fields.fail(error->field, error->message);
    return true;
}

// Fills in starting playlists for the zones the file names here; a zone left out has no entry in
// the map. Each key must be the name of a zone already read, and the messages are checked against
// the folders and source names in board.assets, so those must be filled by now.
bool readPlaylists(TJsonFields& fields, TBoardFile& board)
{
    const QJsonValue value = fields.take(QStringLiteral("playlists"));
    if (fields.failed() || value.isUndefined())
        return !fields.failed();
    if (!value.isObject())
        return fields.fail(QStringLiteral("playlists"), QStringLiteral("must be an object of zone name: array of messages"));
    const QJsonObject playlists = value.toObject();
    for (auto it = playlists.begin(); it != playlists.end(); ++it) {
        const QString path = QStringLiteral("playlists.") + it.key();
        const bool known = std::any_of(board.zones.begin(), board.zones.end(),
                                       [&](const TBoardZone& zone) { return zone.name == it.key(); });
        if (!known)
            return fields.fail(path, QStringLiteral("no zone is named \"%1\"").arg(it.key()));
        TBoardRead<QList<TBoardMessage>> messages = BoardMessage::readList(it.value(), board.assets, path);
        if (!messages.ok())
            return fields.fail(messages.error().field, messages.error().message);
        board.playlists.insert(it.key(), messages.value());
    }
    return true;
}

}

namespace BoardFile {

// The zone takes its size from the defaults of cols and rows, 64 by 8. Code that changes those
// afterwards must build the zone again, as read() does.
TBoardFile defaultBoard()
{
    TBoardFile board;
    board.zones = { TBoardZone { QStringLiteral("main"), QRect(0, 0, board.cols, board.rows) } };
    return board;
}

// "12" is refused, while "12a" and "-" are accepted. Letters and digits are the ASCII ones only,
// so "é" is refused.
bool isZoneName(const QString& name)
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

// A section that is absent keeps its default. The results of the section readers are ignored on
// purpose, as `fields` remembers the failure; the checks of failed() keep the sections after it
// from being parsed.
TBoardRead<TBoardFile> read(const QByteArray& json, const QString& baseDir)
{
    const TBoardRead<QJsonValue> document = BoardJson::parseDocument(json);
    if (!document.ok())
        return document.error();
    if (!document.value().isObject())
        return TBoardError { QString(), QStringLiteral("a board file is a JSON object") };
    TJsonFields fields(document.value().toObject(), QString());
    TBoardFile board = defaultBoard();
    fields.readInt(QStringLiteral("width"), 1, MaxCols, board.cols);
    fields.readInt(QStringLiteral("height"), 1, MaxRows, board.rows);
    // Built again from the size just read: on a board of 128 by 16, the zone from defaultBoard()
    // would still cover only 64 by 8.
    board.zones = { TBoardZone { QStringLiteral("main"), QRect(0, 0, board.cols, board.rows) } };
    const QJsonValue spot = fields.take(QStringLiteral("spot"));
    if (!fields.failed() && !spot.isUndefined()) {
        if (!spot.isObject()) {
            fields.fail(QStringLiteral("spot"), QStringLiteral("must be an object {\"width\", \"height\"} in pixels"));
        } else {
            TJsonFields size(spot.toObject(), QStringLiteral("spot"));
            size.readInt(QStringLiteral("width"), 1, MaxSpotSize, board.spotWidth);
            size.readInt(QStringLiteral("height"), 1, MaxSpotSize, board.spotHeight);
            if (const auto error = size.finish())
                fields.fail(error->field, error->message);
        }
    }
    const QJsonValue look = fields.take(QStringLiteral("look"));
    if (!fields.failed() && !look.isUndefined()) {
        const TBoardRead<TBoardLook> read = BoardLook::read(look, QStringLiteral("look"));
        if (read.ok())
            board.look = read.value();
        else
            fields.fail(read.error().field, read.error().message);
    }
    readZones(fields, board);
    readFolders(fields, baseDir, board);
    // Before the messages, which may name them.
    const QJsonValue sources = fields.take(QStringLiteral("sources"));
    if (!fields.failed() && !sources.isUndefined()) {
        const TBoardRead<QList<TSourceConfig>> read = SourceConfig::read(sources);
        if (read.ok()) {
            board.sources = read.value();
            // The names go into the assets because that is what the playlists and presets below
            // are checked with.
            for (const TSourceConfig& source : board.sources)
                board.assets.sources.append(source.name);
        } else {
            fields.fail(read.error().field, read.error().message);
        }
    }
    readPlaylists(fields, board);
    const QJsonValue presets = fields.take(QStringLiteral("presets"));
    if (!fields.failed() && !presets.isUndefined()) {
        QStringList zones;
        for (const TBoardZone& zone : std::as_const(board.zones))
            zones.append(zone.name);
        const TBoardRead<QMap<QString, TBoardPreset>> read = BoardPreset::read(presets, zones, board.assets);
        if (read.ok())
            board.presets = read.value();
        else
            fields.fail(read.error().field, read.error().message);
    }
    const QJsonValue location = fields.take(QStringLiteral("location"));
    if (!fields.failed() && !location.isUndefined()) {
        const TBoardRead<TLocation> read = Schedule::readLocation(location);
        if (read.ok())
            board.location = read.value();
        else
            fields.fail(read.error().field, read.error().message);
    }
    const QJsonValue schedule = fields.take(QStringLiteral("schedule"));
    if (!fields.failed() && !schedule.isUndefined()) {
        const TBoardRead<QList<TSchedulePeriod>> read = Schedule::read(schedule, board.location, board.presets.keys());
        if (read.ok()) {
            // The parsed periods and the JSON they came from are set together, and only on
            // success, so that what clients are shown matches what was read.
            board.schedule = read.value();
            board.scheduleJson = schedule.toArray();
        } else {
            fields.fail(read.error().field, read.error().message);
        }
    }
    const QJsonValue outputs = fields.take(QStringLiteral("outputs"));
    if (!fields.failed() && !outputs.isUndefined()) {
        const TBoardRead<QList<TOutputConfig>> read = BoardOutputs::read(outputs, board.cols, board.rows);
        if (read.ok())
            board.outputs = read.value();
        else
            fields.fail(read.error().field, read.error().message);
    }
    const QJsonValue inputs = fields.take(QStringLiteral("inputs"));
    if (!fields.failed() && !inputs.isUndefined()) {
        const TBoardRead<QList<TInputConfig>> read = BoardInputs::read(inputs, board.cols, board.rows, board.zones);
        if (read.ok())
            board.inputs = read.value();
        else
            fields.fail(read.error().field, read.error().message);
    }
    // The one way out for a failure recorded above: a board is returned only when there is none,
    // so a caller never gets one half filled.
    if (const auto error = fields.finish())
        return *error;
    return board;
}


}
