/*
 * Turns a pointer string into a list of plain tokens, walks a JSON value along such a list, and
 * writes the list back as a string. Escapes exist only in the string form: parse removes them and
 * text adds them, so resolve compares tokens with member names directly.
 */
#include "jsonpointer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// An array index as RFC 6901 spells it; -1 for anything else.
qsizetype arrayIndex(const QString& token)
{
    // Nine digits at most keep the sum below one thousand million, which fits even a 32-bit
    // qsizetype. "0" passes, "01" does not.
    if (token.isEmpty() || token.size() > 9 || (token.size() > 1 && token.front() == QLatin1Char('0')))
        return -1;
    qsizetype index = 0;
    // Only ASCII digits count, so a sign or another script's digits give -1. "12" goes 1, then 1 *
    // 10 + 2 = 12.
    for (const QChar c : token) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        index = index * 10 + (c.unicode() - '0');
    }
    return index;
}

}

namespace JsonPointer {

TBoardRead<QStringList> parse(const QString& pointer)
{
    if (pointer.size() > maxLength)
        return TBoardError { QString(), QStringLiteral("a JSON pointer is at most %1 characters long").arg(maxLength) };
    if (pointer.isEmpty())
        return QStringList();
    if (pointer.front() != QLatin1Char('/'))
        return TBoardError { QString(), QStringLiteral("a JSON pointer is empty or starts with '/', as \"/current/temperature\"") };
    QStringList tokens;
    QString token;
    // Runs one step past the last character so that the final token is closed like the others.
    // "/a/" gives "a" and an empty token, and "/" gives one empty token, which names the member
    // "".
    for (qsizetype i = 1; i <= pointer.size(); ++i) {
        if (i == pointer.size() || pointer[i] == QLatin1Char('/')) {
            if (tokens.size() == maxTokens)
                return TBoardError { QString(), QStringLiteral("a JSON pointer has at most %1 parts").arg(maxTokens) };
            tokens.append(std::exchange(token, QString()));
            continue;
        }
        if (pointer[i] != QLatin1Char('~')) {
            token += pointer[i];
            continue;
        }
        // A '~' at the very end gets a null character here and so fails the test below.
        const QChar next = i + 1 < pointer.size() ? pointer[i + 1] : QChar();
        if (next != QLatin1Char('0') && next != QLatin1Char('1'))
            return TBoardError { QString(), QStringLiteral("'~' in a JSON pointer is \"~0\" ('~') or \"~1\" ('/'), at character %1").arg(i + 1) };
        token += next == QLatin1Char('0') ? QLatin1Char('~') : QLatin1Char('/');
        // Skips the escape's second character. As nothing is decoded twice, "~01" gives "~1" and
        // not "/".
        ++i;
    }
    return tokens;
}

QString text(const QStringList& tokens)
{
    QString pointer;
    for (QString token : tokens) {
        // '~' first, so that the '~' that "~1" brings is not escaped again.
        token.replace(QLatin1Char('~'), QStringLiteral("~0"));
        token.replace(QLatin1Char('/'), QStringLiteral("~1"));
        pointer += QLatin1Char('/') + token;
    }
    return pointer;
}

// No tokens give the document itself. Whether "0" is a member name or an index depends on the
// value reached so far. A member that holds null comes back as null, distinct from Undefined,
// while a token left over at a string, number, boolean or null gives Undefined.
QJsonValue resolve(const QJsonValue& document, const QStringList& tokens)
{
    QJsonValue value = document;
    for (const QString& token : tokens) {
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            const auto found = object.constFind(token);
            if (found == object.constEnd())
                return QJsonValue(QJsonValue::Undefined);
            value = found.value();
        } else if (value.isArray()) {
            const QJsonArray array = value.toArray();
            const qsizetype index = arrayIndex(token);
            if (index < 0 || index >= array.size())
                return QJsonValue(QJsonValue::Undefined);
            value = array.at(index);
        } else {
            return QJsonValue(QJsonValue::Undefined);
        }
    }
    return value;
}

}
