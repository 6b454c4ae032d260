#pragma once

#include "boardread.h"

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the fields of one JSON object, each under its path, keeping the
// first error. A getter leaves its output alone when the field is absent
// and returns false once anything failed; finish() then refuses the
// fields that nobody asked for, so a misspelt field is an error rather
// than a setting silently ignored.
class TJsonFields
{
public:
    TJsonFields(const QJsonObject& object, QString path);

    bool failed() const { return FError.has_value(); }
    const TBoardError& error() const { return *FError; }
    // Whether the field is there; asked for, it is known.
    bool has(const QString& key)
    {
        FKnown.insert(key);
        return FObject.contains(key);
    }
    // The path of a field of this object.
    QString pathOf(const QString& key) const;
    // The field as it is (Undefined when absent), counted as known.
    QJsonValue take(const QString& key);

    bool readInt(const QString& key, qint64 min, qint64 max, int& out);
    bool readInt64(const QString& key, qint64 min, qint64 max, qint64& out);
    bool readDouble(const QString& key, double min, double max, double& out);
    bool readBool(const QString& key, bool& out);
    bool readString(const QString& key, int maxLength, QString& out);
    // One of `names`; the error lists them.
    bool readChoice(const QString& key, const QStringList& names, int& out);
    bool readColor(const QString& key, QColor& out);
    // A file's name inside one of the board's folders: no separators, no
    // "." or "..", nothing hidden.
    bool readPlainName(const QString& key, QString& out);

    // Records an error unless one is kept already; returns false.
    bool fail(const QString& field, const QString& message);
    // The unknown fields; then the error, if any.
    std::optional<TBoardError> finish();

private:
    QJsonObject FObject;
    QString FPath;
    QSet<QString> FKnown;
    std::optional<TBoardError> FError;
};

namespace BoardJson {
// "a whole number from 0 to 100", and the other shapes of a range.
QString rangeText(qint64 min, qint64 max);
// Whether `name` may name a file in one of the board's folders.
bool isPlainName(const QString& name);
// A colour as "#rrggbb" or one of the SVG colour names.
std::optional<QColor> parseColor(const QJsonValue& value);
QString typeName(const QJsonValue& value);
// A whole JSON document, or where it broke: "line 3, column 14: …",
// counted from the parser's offset (columns in characters, from 1).
TBoardRead<QJsonValue> parseDocument(const QByteArray& json);
}
