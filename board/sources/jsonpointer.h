#pragma once

#include "boardread.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

// JSON Pointer (RFC 6901): "" is the whole document, "/a/0/b~1c" the
// member "b/c" of the first element of the member "a". A reference token
// spells '~' as "~0" and '/' as "~1"; any other '~' is an error.
namespace JsonPointer {
constexpr int maxLength = 1024;
constexpr int maxTokens = 64;

// The reference tokens of a pointer, unescaped.
TBoardRead<QStringList> parse(const QString& pointer);
// The pointer that parse takes back to `tokens`.
QString text(const QStringList& tokens);
// The value that `tokens` reach in `document`; Undefined when one of
// them is not there. An array takes only "0" or a number without a
// leading zero below its size ("-", the element after the last one, is
// never there).
QJsonValue resolve(const QJsonValue& document, const QStringList& tokens);
}
