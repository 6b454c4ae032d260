/*
 * Reads the board file's presets and the small request bodies that switch the power or choose a
 * preset. Presets are walked name by name: their playlists go through BoardMessage::readList and
 * their look through BoardLook::read, each with its path, so that an error names its place in the
 * file. The first error ends the reading, and no presets are returned then.
 */
#include "boardpreset.h"

#include "jsonfields_p.h"

#include <QJsonObject>

namespace {

// Shared by the request readers below. `shape` is the expected form, shown to the client in the
// error; the field stays empty there because the whole body is at fault.
TBoardRead<QJsonObject> readObject(const QByteArray& json, const QString& shape)
{
    const TBoardRead<QJsonValue> document = BoardJson::parseDocument(json);
    if (!document.ok())
        return document.error();
    if (!document.value().isObject())
        return TBoardError { QString(), QStringLiteral("must be an object %1").arg(shape) };
    return document.value().toObject();
}

}

namespace BoardPreset {

TBoardRead<QMap<QString, TBoardPreset>> read(const QJsonValue& value, const QStringList& zones, const TBoardAssets& assets)
{
    const QString key = QStringLiteral("presets");
    if (!value.isObject() || value.toObject().size() > maxPresets)
        return TBoardError { key, QStringLiteral("must be an object of up to %1 presets, name: {\"playlists\", \"look\"}").arg(maxPresets) };
    QMap<QString, TBoardPreset> presets;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString path = key + QLatin1Char('.') + it.key();
        // The rule for message ids serves here too, so a key with a space in it is refused.
        if (!BoardMessage::isId(it.key()))
            return TBoardError { path, QStringLiteral("a preset's name is 1 to %1 letters, digits, '-', '_' or '.'").arg(BoardMessage::MaxIdLength) };
        if (!it.value().isObject())
            return TBoardError { path, QStringLiteral("must be an object {\"playlists\", \"look\"}") };
        TJsonFields fields(it.value().toObject(), path);
        TBoardPreset preset;
        const QJsonValue playlists = fields.take(QStringLiteral("playlists"));
        // Without playlists the map stays empty. A zone listed with an empty array does get an
        // entry, one that holds no messages.
        if (!playlists.isUndefined()) {
            if (!playlists.isObject())
                return TBoardError { fields.pathOf(QStringLiteral("playlists")), QStringLiteral("must be an object of zone name: array of messages") };
            const QJsonObject lists = playlists.toObject();
            for (auto list = lists.begin(); list != lists.end(); ++list) {
                const QString listPath = fields.pathOf(QStringLiteral("playlists")) + QLatin1Char('.') + list.key();
                // `zones` has to be complete before the presets are read, since a zone that is not
                // in it refuses them all.
                if (!zones.contains(list.key()))
                    return TBoardError { listPath, QStringLiteral("no zone is named \"%1\"").arg(list.key()) };
                const TBoardRead<QList<TBoardMessage>> messages = BoardMessage::readList(list.value(), assets, listPath);
                if (!messages.ok())
                    return messages.error();
                preset.playlists.insert(list.key(), messages.value());
            }
        }
        const QJsonValue look = fields.take(QStringLiteral("look"));
        // A preset without a look keeps a default TBoardLook, in which no field is set.
        if (!look.isUndefined()) {
            const TBoardRead<TBoardLook> read = BoardLook::read(look, fields.pathOf(QStringLiteral("look")));
            if (!read.ok())
                return read.error();
            preset.look = read.value();
        }
        if (const auto error = fields.finish())
            return *error;
        presets.insert(it.key(), preset);
    }
    return presets;
}

TBoardRead<bool> readPower(const QByteArray& json)
{
    const TBoardRead<QJsonObject> object = readObject(json, QStringLiteral("{\"on\": true | false}"));
    if (!object.ok())
        return object.error();
    TJsonFields fields(object.value(), QString());
    bool on = true;
    // The field must be there: without this test an empty object would read as the starting value,
    // true.
    if (!fields.has(QStringLiteral("on")))
        fields.fail(QStringLiteral("on"), QStringLiteral("is required"));
    fields.readBool(QStringLiteral("on"), on);
    if (const auto error = fields.finish())
        return *error;
    return on;
}

TBoardRead<QString> readPresetName(const QByteArray& json)
{
    const TBoardRead<QJsonObject> object = readObject(json, QStringLiteral("{\"preset\": NAME}"));
    if (!object.ok())
        return object.error();
    TJsonFields fields(object.value(), QString());
    QString name;
    if (!fields.has(QStringLiteral("preset")))
        fields.fail(QStringLiteral("preset"), QStringLiteral("is required"));
    // Only the length is checked here; whether a preset has that name is left to the caller.
    fields.readString(QStringLiteral("preset"), BoardMessage::MaxIdLength, name);
    if (const auto error = fields.finish())
        return *error;
    return name;
}

}
