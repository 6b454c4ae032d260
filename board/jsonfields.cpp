/*
 * Turns the fields of a JSON object into typed values and gathers one error for the whole object.
 * A reader fetches its field through take(), which notes the key as known, then checks type and
 * range and writes its output once the value has passed. Failures go through fail(), which keeps
 * the first, and from then on the readers return false. finish() must come after the last reader,
 * since it treats a key not yet asked for as unknown. parseDocument() stands apart: it parses raw
 * text and places a syntax error by line and column.
 */
#include "jsonfields_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>

namespace BoardJson {

QString rangeText(qint64 min, qint64 max)
{
    return QStringLiteral("a whole number from %1 to %2").arg(min).arg(max);
}

bool isPlainName(const QString& name)
{
    // The leading dot rules out "." and ".." along with hidden files. The length is in UTF-16
    // units, and exactly 255 passes.
    if (name.isEmpty() || name.size() > 255 || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c == QChar(0x7f))
            return false;
    }
    return true;
}

std::optional<QColor> parseColor(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // QColor takes forms that are not colours a client means ("#fff0"
    // as a colour with alpha, "transparent"); a board has opaque spots.
    if (text.size() > 32 || text.compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // "#rgb" and "#rrggbb" only: QColor's 12-bit forms would not come
    // back the same from the state file.
    if (text.startsWith(QLatin1Char('#')) && text.size() != 4 && text.size() != 7)
        return std::nullopt;
    const QColor color = QColor::fromString(text);
    // Names that QColor does not know come out invalid here.
    if (!color.isValid() || color.alpha() != 255)
        return std::nullopt;
    return color;
}

// Worded to end a sentence such as "must be a string, not a number".
QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

}

TJsonFields::TJsonFields(const QJsonObject& object, QString path)
    : FObject(object)
    , FPath(std::move(path))
{
}

QString TJsonFields::pathOf(const QString& key) const
{
    // Path "inputs" and key "port" give "inputs.port"; at the top level, where the path is empty,
    // the key stands alone.
    return FPath.isEmpty() ? key : FPath + QLatin1Char('.') + key;
}

QJsonValue TJsonFields::take(const QString& key)
{
    // Marked even when the field is absent, so that finish() can list it among the fields that may
    // be given.
    FKnown.insert(key);
    return FObject.value(key);
}

bool TJsonFields::fail(const QString& field, const QString& message)
{
    // A later failure is dropped, so the caller hears of the earliest problem in reading order.
    if (!FError)
        FError = TBoardError { field, message };
    return false;
}

bool TJsonFields::readInt64(const QString& key, qint64 min, qint64 max, qint64& out)
{
    const QJsonValue value = take(key);
    if (failed())
        return false;
    if (value.isUndefined())
        return true;
    // A value that is no number becomes NaN, which fails both comparisons below. 3.0 passes as 3,
    // while 3.5 is refused because its floor is 3.
    const double number = value.toDouble(std::nan(""));
    // Beyond 2^53 a double holds no exact whole number; the ranges here are
    // far below that, so the bounds check comes first.
    if (!value.isDouble() || !(number >= double(min) && number <= double(max)) || std::floor(number) != number)
        return fail(pathOf(key), QStringLiteral("must be %1").arg(BoardJson::rangeText(min, max)));
    out = qint64(number);
    return true;
}

bool TJsonFields::readInt(const QString& key, qint64 min, qint64 max, int& out)
{
    // Starting from the caller's value means that an absent field writes the same number back. The
    // range must lie within int, since the result is narrowed below.
    qint64 value = out;
    if (!readInt64(key, min, max, value))
        return false;
    out = int(value);
    return true;
}

bool TJsonFields::readDouble(const QString& key, double min, double max, double& out)
{
    const QJsonValue value = take(key);
    if (failed())
        return false;
    if (value.isUndefined())
        return true;
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || !(number >= min && number <= max))
        return fail(pathOf(key), QStringLiteral("must be a number from %1 to %2").arg(min).arg(max));
    out = number;
    return true;
}

bool TJsonFields::readBool(const QString& key, bool& out)
{
    const QJsonValue value = take(key);
    if (failed())
        return false;
    if (value.isUndefined())
        return true;
    if (!value.isBool())
        return fail(pathOf(key), QStringLiteral("must be true or false, not %1").arg(BoardJson::typeName(value)));
    out = value.toBool();
    return true;
}

bool TJsonFields::readString(const QString& key, int maxLength, QString& out)
{
    const QJsonValue value = take(key);
    if (failed())
        return false;
    if (value.isUndefined())
        return true;
    if (!value.isString())
        return fail(pathOf(key), QStringLiteral("must be a string, not %1").arg(BoardJson::typeName(value)));
    // Counts UTF-16 units, not bytes; a string of exactly maxLength passes.
    if (value.toString().size() > maxLength)
        return fail(pathOf(key), QStringLiteral("must be at most %1 characters long").arg(maxLength));
    out = value.toString();
    return true;
}

bool TJsonFields::readChoice(const QString& key, const QStringList& names, int& out)
{
    const QJsonValue value = take(key);
    if (failed())
        return false;
    if (value.isUndefined())
        return true;
    // The result is the position in names, so the order of that list is part of what the caller
    // relies on. The match is case-sensitive, and a value that is no string counts as not found.
    const int index = value.isString() ? int(names.indexOf(value.toString())) : -1;
    if (index < 0)
        return fail(pathOf(key), QStringLiteral("must be one of: %1").arg(names.join(QStringLiteral(", "))));
    out = index;
    return true;
}

bool TJsonFields::readColor(const QString& key, QColor& out)
{
    const QJsonValue value = take(key);
    if (failed())
        return false;
    if (value.isUndefined())
        return true;
    const std::optional<QColor> color = BoardJson::parseColor(value);
    if (!color)
        return fail(pathOf(key), QStringLiteral("must be a colour: \"#rrggbb\" or a colour name"));
    out = *color;
    return true;
}

bool TJsonFields::readPlainName(const QString& key, QString& out)
{
    // Read into a local first, so that a name which fails the check below does not reach the
    // caller's variable.
    QString name;
    if (!readString(key, 255, name))
        return false;
    // An absent field and a present "" both leave name empty. Asking has() tells them apart: the
    // first keeps the default, the second is refused by isPlainName().
    if (!has(key))
        return true;
    if (!BoardJson::isPlainName(name))
        return fail(pathOf(key),
                    QStringLiteral("must be a file's plain name in the board's folder (no path, no \"..\", nothing hidden)"));
    out = name;
    return true;
}

std::optional<TBoardError> TJsonFields::finish()
{
    // With an error kept already, the readers may have stopped early and left good fields unasked,
    // so the search for unknown ones is skipped.
    if (!FError) {
        QStringList unknown;
        for (auto it = FObject.begin(); it != FObject.end(); ++it) {
            if (!FKnown.contains(it.key()))
                unknown.append(it.key());
        }
        if (!unknown.isEmpty()) {
            QStringList known = FKnown.values();
            // A QSet has no fixed order; sorting keeps the message the same from run to run.
            known.sort();
            fail(pathOf(unknown.first()),
                 QStringLiteral("unknown field; the fields here are: %1").arg(known.join(QStringLiteral(", "))));
        }
    }
    return FError;
}

TBoardRead<QJsonValue> BoardJson::parseDocument(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return QJsonValue(document.object());
        return QJsonValue(document.array());
    }
    // The clamp keeps the loops below inside the buffer, whatever offset the parser gives.
    const qsizetype offset = std::clamp<qsizetype>(error.offset, 0, json.size());
    int line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset; ++i) {
        if (json[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    // Columns count characters: UTF-8 continuation bytes do not start one.
    int column = 1;
    for (qsizetype i = lineStart; i < offset; ++i) {
        if ((static_cast<unsigned char>(json[i]) & 0xC0) != 0x80)
            ++column;
    }
    // The path is empty because the error belongs to the document and not to one field.
    return TBoardError { QString(),
                         QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(error.errorString()) };
}
