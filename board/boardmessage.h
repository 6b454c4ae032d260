#pragma once

#include "boardread.h"

#include <panneau/signeffect.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// Where a board may read fonts and pictures from: the folders its board
// file names, absolute (empty: none). A client names a file by its plain
// name in one of them and never reaches beyond.
struct TBoardAssets
{
    QString fonts;
    QString pictures;
    // The names of the board file's sources, which a message may show.
    QStringList sources;
    enum class Kind { Font, Picture };
    // The file of that name in the folder of that kind; empty when there
    // is no such folder or no such file.
    QString pathOf(Kind kind, const QString& name) const;
};

// One part of a line with its own value (and so its own colour).
struct TBoardSpan
{
    QString text;
    int value { 1 };
    bool blink { false };
    friend bool operator==(const TBoardSpan& a, const TBoardSpan& b)
    {
        return a.text == b.text && a.value == b.value && a.blink == b.blink;
    }
};

// A message as a client sends it, read and checked: plain data that the
// board keeps, stores and turns into the sign's message when it shows it.
struct TBoardMessage
{
    enum class Align { Left, Center, Right };

    // Empty until the board gives it one, unless the client chose it.
    QString id;
    // The text: one span when it came as a string (`spanned` false).
    QList<TBoardSpan> spans;
    bool spanned { false };
    TSignEffect::Effect entry { TSignEffect::ScrollLeft };
    TSignEffect::Effect exit { TSignEffect::ScrollLeft };
    int pause { 1000 };
    int value { 1 };
    QString font;
    Align alignment { Align::Left };
    // Spots per second; 0 moves a spot a frame, at the sign's own pace.
    double speed { 0 };
    // The period of blinking in ms; 0 is none.
    int blink { 0 };
    int repeat { 1 };
    // Milliseconds from its acceptance after which it leaves its
    // playlist; 0 keeps it.
    qint64 lifetime { 0 };
    QString icon;
    QString animation;
    // A source of the board file whose value the message shows, in place
    // of a text of its own; empty: none.
    QString source;

    // The spans' texts as one line.
    QString text() const;
    friend bool operator==(const TBoardMessage& a, const TBoardMessage& b);
    friend bool operator!=(const TBoardMessage& a, const TBoardMessage& b) { return !(a == b); }
};

// A message that interrupts: over the whole board (`zone` empty) or one
// zone, named or by its index.
struct TBoardNotify
{
    TBoardMessage message;
    QString zone;
};

namespace BoardMessage {
// The names a client gives effects and alignments, in the enumerations'
// order: "print", "scroll-left", … and "left", "center", "right".
const QStringList& effectNames();
const QStringList& alignNames();

// The limits of a message, shared with the documentation's table.
constexpr int MaxTextLength = 1024;
constexpr int MaxSpans = 64;
constexpr int MaxIdLength = 64;
// The longest a message that interrupts may stand in all, its repeats
// with their pauses: 24 h.
constexpr qint64 MaxNotifyMs = qint64(24) * 3600 * 1000;

// A message from a request's body, or from a value inside a larger
// document under `path` ("playlists.main[2]").
TBoardRead<TBoardMessage> read(const QByteArray& json, const TBoardAssets& assets);
TBoardRead<TBoardMessage> read(const QJsonValue& value, const TBoardAssets& assets, const QString& path);
// An array of messages (a whole playlist); ids must differ.
TBoardRead<QList<TBoardMessage>> readList(const QByteArray& json, const TBoardAssets& assets);
TBoardRead<QList<TBoardMessage>> readList(const QJsonValue& value, const TBoardAssets& assets, const QString& path);
// A message's fields with "zone" beside them.
TBoardRead<TBoardNotify> readNotify(const QByteArray& json, const TBoardAssets& assets);

// The message as JSON that read() takes back to the same message.
QJsonObject write(const TBoardMessage& message);

// Whether `id` may be a message's id: 1 to MaxIdLength letters, digits,
// '-', '_' or '.'.
bool isId(const QString& id);
}
