#include "sourceconfig.h"

#include "boardmessage.h"
#include "feedreader.h"
#include "jsonfields_p.h"
#include "jsonpointer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

const QString placeholder = QStringLiteral("{}");
const QString noValue = QStringLiteral("--");

// Returns false only on an error. A missing key is fine and leaves the default in `out`. The limit
// of one placeholder matters because shown replaces every occurrence it finds.
bool readFormat(TJsonFields& fields, const QString& key, QString& out)
{
    if (!fields.readString(key, SourceConfig::maxFormatLength, out) || !fields.has(key))
        return !fields.failed();
    if (out.count(placeholder) > 1)
        return fields.fail(fields.pathOf(key), QStringLiteral("must hold \"{}\", where the value goes, at most once"));
    return true;
}

// Needs the interval and the default stale time already set in `source`: the first is the lower
// bound for "after", the second stays in force when "stale" or its "after" is missing.
bool readStale(TJsonFields& fields, TSourceConfig& source)
{
    const QJsonValue value = fields.take(QStringLiteral("stale"));
    if (fields.failed() || value.isUndefined())
        return !fields.failed();
    const QString path = fields.pathOf(QStringLiteral("stale"));
    if (!value.isObject())
        return fields.fail(path, QStringLiteral("must be an object {\"after\", \"text\" or \"value\"}"));
    // The nested reader is given the full path, so its errors can be handed on to the outer one
    // with their field unchanged.
    TJsonFields stale(value.toObject(), path);
    stale.readInt(QStringLiteral("after"), SourceConfig::minIntervalSeconds, SourceConfig::maxIntervalSeconds, source.staleAfterSeconds);
    readFormat(stale, QStringLiteral("text"), source.staleText);
    stale.readInt(QStringLiteral("value"), 1, 255, source.staleValue);
    if (!stale.failed() && stale.has(QStringLiteral("text")) && stale.has(QStringLiteral("value")))
        stale.fail(path, QStringLiteral("give \"text\" or \"value\", not both"));
    if (const auto error = stale.finish())
        return fields.fail(error->field, error->message);
    // A shorter time would make a source stale between two polls that both succeed: with "every"
    // at 60 and "after" at 30, the value would be stale for half of each minute.
    if (source.staleAfterSeconds < source.intervalSeconds)
        return fields.fail(path + QStringLiteral(".after"), QStringLiteral("must be at least \"every\" (%1 s)").arg(source.intervalSeconds));
    return true;
}

// Reads the fields in an order that later steps rely on: "every" before the stale default that is
// computed from it, and that default before "stale" may override it. Checks that look at a value
// just read first ask whether reading has failed, and finish gives the outcome at the end.
TBoardRead<TSourceConfig> readSource(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        return TBoardError { path, QStringLiteral("must be a source {\"url\", \"every\", \"json\" or \"feed\", \"format\", \"stale\"}") };
    TJsonFields fields(value.toObject(), path);
    TSourceConfig source;
    QString url;
    if (!fields.has(QStringLiteral("url")))
        fields.fail(fields.pathOf(QStringLiteral("url")), QStringLiteral("is required"));
    fields.readString(QStringLiteral("url"), SourceConfig::maxUrlLength, url);
    // Strict mode rejects a malformed URL where the tolerant mode would try to correct it.
    source.url = QUrl(url, QUrl::StrictMode);
    if (!fields.failed()
        && (!source.url.isValid() || (source.url.scheme() != QLatin1String("http") && source.url.scheme() != QLatin1String("https"))
            || source.url.host().isEmpty()))
        fields.fail(fields.pathOf(QStringLiteral("url")), QStringLiteral("must be an http or https URL with a host"));
    fields.readInt(QStringLiteral("every"), SourceConfig::minIntervalSeconds, SourceConfig::maxIntervalSeconds, source.intervalSeconds);
    const bool json = fields.has(QStringLiteral("json"));
    const bool feed = fields.has(QStringLiteral("feed"));
    // Equal means both keys are there or neither is. With neither, the feed branch below still
    // runs, but the error is already set.
    if (!fields.failed() && json == feed)
        fields.fail(path, QStringLiteral("give \"json\" (a JSON pointer) or \"feed\" (how many titles), one of them"));
    if (json) {
        QString pointer;
        fields.readString(QStringLiteral("json"), JsonPointer::maxLength, pointer);
        if (!fields.failed()) {
            // Parsed once here, so a bad pointer is reported with the configuration, and valueOf
            // works with finished tokens.
            const TBoardRead<QStringList> tokens = JsonPointer::parse(pointer);
            if (tokens.ok())
                source.pointer = tokens.value();
            else
                fields.fail(fields.pathOf(QStringLiteral("json")), tokens.error().message);
        }
        fields.readInt(QStringLiteral("decimals"), 0, 6, source.decimals);
    } else {
        source.kind = TSourceConfig::Kind::Feed;
        fields.readInt(QStringLiteral("feed"), 1, FeedReader::maxTitles, source.titles);
        fields.readString(QStringLiteral("separator"), 16, source.separator);
    }
    readFormat(fields, QStringLiteral("format"), source.format);
    // Three intervals by default: polled every 60 s, a value turns stale after 180 s without a
    // good answer. Even the longest interval, tripled, fits an int.
    source.staleAfterSeconds = 3 * source.intervalSeconds;
    readStale(fields, source);
    if (const auto error = fields.finish())
        return *error;
    return source;
}

// With decimals given, 21.456 at 1 is "21.5". A negative count means the shortest text that reads
// back as the same number, so 0.1 stays "0.1".
QString numberText(double number, int decimals)
{
    if (decimals >= 0) {
        QString text = QString::number(number, 'f', decimals);
        // -0.4 shown without decimals is 0, not "-0".
        if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0)
            text.remove(0, 1);
        return text;
    }
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

}

namespace SourceConfig {

TBoardRead<QList<TSourceConfig>> read(const QJsonValue& value)
{
    const QString path = QStringLiteral("sources");
    if (!value.isObject() || value.toObject().size() > maxSources)
        return TBoardError { path, QStringLiteral("must be an object of up to %1 name: source").arg(maxSources) };
    const QJsonObject sources = value.toObject();
    QList<TSourceConfig> read;
    // QJsonObject keeps its keys sorted, so the sources come out in the order of their names and
    // not as the board file lists them.
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        const QString itemPath = path + QLatin1Char('.') + it.key();
        if (!BoardMessage::isId(it.key()))
            return TBoardError { itemPath, QStringLiteral("a source's name is 1 to %1 letters, digits, '-', '_' or '.'").arg(BoardMessage::MaxIdLength) };
        TBoardRead<TSourceConfig> source = readSource(it.value(), itemPath);
        if (!source.ok())
            return source.error();
        source.value().name = it.key();
        read.append(source.value());
    }
    return read;
}

// Errors carry an empty field, since they are about the answer and not about an entry of the board
// file. A feed without titles is an error here, although FeedReader gives it as an empty list.
TBoardRead<QString> valueOf(const TSourceConfig& source, const QByteArray& answer)
{
    if (source.kind == TSourceConfig::Kind::Feed) {
        const TBoardRead<QStringList> titles = FeedReader::titles(answer, source.titles);
        if (!titles.ok())
            return titles.error();
        if (titles.value().isEmpty())
            return TBoardError { QString(), QStringLiteral("the feed has no titled item") };
        return titles.value().join(source.separator);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError)
        return TBoardError { QString(), QStringLiteral("not JSON: %1 at byte %2").arg(error.errorString()).arg(error.offset) };
    // A parsed document holds an object or an array at its root, so these two cases are enough.
    const QJsonValue root = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    const QJsonValue found = JsonPointer::resolve(root, source.pointer);
    const QString where = JsonPointer::text(source.pointer);
    switch (found.type()) {
    case QJsonValue::String: return found.toString().left(BoardMessage::MaxTextLength);
    case QJsonValue::Double: return numberText(found.toDouble(), source.decimals);
    case QJsonValue::Bool: return found.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Undefined: return TBoardError { QString(), QStringLiteral("nothing at \"%1\"").arg(where) };
    // Null, arrays and objects end here. They are there but have no text to show, which is why the
    // message differs from the one for Undefined.
    default:
        return TBoardError { QString(), QStringLiteral("\"%1\" is %2, not a string, a number or a boolean").arg(where, BoardJson::typeName(found)) };
    }
}

// Fresh, "21" in "{} C" gives "21 C". Stale, a stale text of "old {}" gives "old 21"; without one,
// a stale value above 0 leaves "21 C" as it is, and otherwise "-- C" is shown. With no value yet,
// the placeholder is filled with "--" in each case.
QString shown(const TSourceConfig& source, const QString& value, bool hasValue, bool stale)
{
    QString text;
    if (hasValue && !stale)
        text = QString(source.format).replace(placeholder, value);
    else if (!source.staleText.isEmpty())
        text = QString(source.staleText).replace(placeholder, hasValue ? value : noValue);
    else if (hasValue && source.staleValue > 0)
        text = QString(source.format).replace(placeholder, value);
    else
        text = QString(source.format).replace(placeholder, noValue);
    // Cut last, because the format adds to the value's length and joined feed titles have not been
    // cut before.
    return text.left(BoardMessage::MaxTextLength);
}

}
