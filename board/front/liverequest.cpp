/*
 * Turns one message from a live client into a TLiveRequest, or into an error naming the first
 * thing it cannot take. An empty object is valid and asks for nothing. The caller must look at
 * isValid() before frames, since a field read ahead of a bad one stays set.
 */
#include "liverequest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

TLiveRequest LiveRequest::read(const QByteArray& message)
{
    TLiveRequest request;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        request.error = QStringLiteral("a live client's message is a JSON object, as {\"frames\": true}");
        return request;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == QLatin1String("frames") && it.value().isBool()) {
            request.frames = it.value().toBool();
        } else if (it.key() == QLatin1String("token") && it.value().isString()) {
            // Only the token's presence is noted; TLiveSession hands the board the raw message.
            request.hasToken = true;
        } else if (it.key() == QLatin1String("frames") || it.key() == QLatin1String("token")) {
            // Right types were taken above, so {"frames": 1} ends here.
            request.error = QStringLiteral("%1: must be a %2").arg(it.key(), it.key() == QLatin1String("frames") ? QStringLiteral("boolean") : QStringLiteral("string"));
            return request;
        } else {
            request.error = QStringLiteral("%1: unknown field; a live client may send \"frames\" and \"token\"").arg(it.key().left(64));
            return request;
        }
    }
    return request;
}
