#include "boardpreset.h"

#include "jsonfields_p.h"

#include <QJsonObject>

namespace {

TBoardRead<QJsonObject> readObject(const QByteArray& json, const QString& shape)
{
    const TBoardRead<QJsonValue> document = BoardJson::ParseDocument(json);
    if (!document.Ok())
        return document.Error();
    if (!document.Value().isObject())
        return TBoardError { QString(), QStringLiteral("must be an object %1").arg(shape) };
    return document.Value().toObject();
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
        if (!BoardMessage::IsId(it.key()))
            return TBoardError { path, QStringLiteral("a preset's name is 1 to %1 letters, digits, '-', '_' or '.'").arg(BoardMessage::MaxIdLength) };
        if (!it.value().isObject())
            return TBoardError { path, QStringLiteral("must be an object {\"playlists\", \"look\"}") };
        TJsonFields fields(it.value().toObject(), path);
        TBoardPreset preset;
        const QJsonValue playlists = fields.Take(QStringLiteral("playlists"));
        if (!playlists.isUndefined()) {
            if (!playlists.isObject())
                return TBoardError { fields.PathOf(QStringLiteral("playlists")), QStringLiteral("must be an object of zone name: array of messages") };
            const QJsonObject lists = playlists.toObject();
            for (auto list = lists.begin(); list != lists.end(); ++list) {
                const QString listPath = fields.PathOf(QStringLiteral("playlists")) + QLatin1Char('.') + list.key();
                if (!zones.contains(list.key()))
                    return TBoardError { listPath, QStringLiteral("no zone is named \"%1\"").arg(list.key()) };
                const TBoardRead<QList<TBoardMessage>> messages = BoardMessage::ReadList(list.value(), assets, listPath);
                if (!messages.Ok())
                    return messages.Error();
                preset.playlists.insert(list.key(), messages.Value());
            }
        }
        const QJsonValue look = fields.Take(QStringLiteral("look"));
        if (!look.isUndefined()) {
            const TBoardRead<TBoardLook> read = BoardLook::Read(look, fields.PathOf(QStringLiteral("look")));
            if (!read.Ok())
                return read.Error();
            preset.look = read.Value();
        }
        if (const auto error = fields.Finish())
            return *error;
        presets.insert(it.key(), preset);
    }
    return presets;
}

TBoardRead<bool> readPower(const QByteArray& json)
{
    const TBoardRead<QJsonObject> object = readObject(json, QStringLiteral("{\"on\": true | false}"));
    if (!object.Ok())
        return object.Error();
    TJsonFields fields(object.Value(), QString());
    bool on = true;
    if (!fields.Has(QStringLiteral("on")))
        fields.Fail(QStringLiteral("on"), QStringLiteral("is required"));
    fields.Bool(QStringLiteral("on"), on);
    if (const auto error = fields.Finish())
        return *error;
    return on;
}

TBoardRead<QString> readPresetName(const QByteArray& json)
{
    const TBoardRead<QJsonObject> object = readObject(json, QStringLiteral("{\"preset\": NAME}"));
    if (!object.Ok())
        return object.Error();
    TJsonFields fields(object.Value(), QString());
    QString name;
    if (!fields.Has(QStringLiteral("preset")))
        fields.Fail(QStringLiteral("preset"), QStringLiteral("is required"));
    fields.String(QStringLiteral("preset"), BoardMessage::MaxIdLength, name);
    if (const auto error = fields.Finish())
        return *error;
    return name;
}

}
