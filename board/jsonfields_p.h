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
// and returns false once anything failed; Finish() then refuses the
// fields that nobody asked for, so a misspelt field is an error rather
// than a setting silently ignored.
class TJsonFields
{
public:
    TJsonFields(const QJsonObject& object, QString path);

    bool Failed() const { return FError.has_value(); }
    const TBoardError& Error() const { return *FError; }
    // Whether the field is there; asked for, it is known.
    bool Has(const QString& key)
    {
        FKnown.insert(key);
        return FObject.contains(key);
    }
    // The path of a field of this object.
    QString PathOf(const QString& key) const;
    // The field as it is (Undefined when absent), counted as known.
    QJsonValue Take(const QString& key);

    bool Int(const QString& key, qint64 min, qint64 max, int& out);
    bool Int64(const QString& key, qint64 min, qint64 max, qint64& out);
    bool Double(const QString& key, double min, double max, double& out);
    bool Bool(const QString& key, bool& out);
    bool String(const QString& key, int maxLength, QString& out);
    // One of `names`; the error lists them.
    bool Choice(const QString& key, const QStringList& names, int& out);
    bool Color(const QString& key, QColor& out);
    // A file's name inside one of the board's folders: no separators, no
    // "." or "..", nothing hidden.
    bool PlainName(const QString& key, QString& out);

    // Records an error unless one is kept already; returns false.
    bool Fail(const QString& field, const QString& message);
    // The unknown fields; then the error, if any.
    std::optional<TBoardError> Finish();

private:
    QJsonObject FObject;
    QString FPath;
    QSet<QString> FKnown;
    std::optional<TBoardError> FError;
};

namespace BoardJson {
// "a whole number from 0 to 100", and the other shapes of a range.
QString RangeText(qint64 min, qint64 max);
// Whether `name` may name a file in one of the board's folders.
bool IsPlainName(const QString& name);
// A colour as "#rrggbb" or one of the SVG colour names.
std::optional<QColor> ParseColor(const QJsonValue& value);
QString TypeName(const QJsonValue& value);
// A whole JSON document, or where it broke: "line 3, column 14: …",
// counted from the parser's offset (columns in characters, from 1).
TBoardRead<QJsonValue> ParseDocument(const QByteArray& json);
}
