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
    QString Fonts;
    QString Pictures;
    // The names of the board file's sources, which a message may show.
    QStringList sources;
    enum class Kind { Font, Picture };
    // The file of that name in the folder of that kind; empty when there
    // is no such folder or no such file.
    QString PathOf(Kind kind, const QString& name) const;
};

// One part of a line with its own value (and so its own colour).
struct TBoardSpan
{
    QString Text;
    int Value { 1 };
    bool Blink { false };
    friend bool operator==(const TBoardSpan& a, const TBoardSpan& b)
    {
        return a.Text == b.Text && a.Value == b.Value && a.Blink == b.Blink;
    }
};

// A message as a client sends it, read and checked: plain data that the
// board keeps, stores and turns into the sign's message when it shows it.
struct TBoardMessage
{
    enum class Align { Left, Center, Right };

    // Empty until the board gives it one, unless the client chose it.
    QString Id;
    // The text: one span when it came as a string (Spanned false).
    QList<TBoardSpan> Spans;
    bool Spanned { false };
    TSignEffect::Kind Entry { TSignEffect::ScrollLeft };
    TSignEffect::Kind Exit { TSignEffect::ScrollLeft };
    int Pause { 1000 };
    int Value { 1 };
    QString Font;
    Align Alignment { Align::Left };
    // Spots per second; 0 moves a spot a frame, at the sign's own pace.
    double Speed { 0 };
    // The period of blinking in ms; 0 is none.
    int Blink { 0 };
    int Repeat { 1 };
    // Milliseconds from its acceptance after which it leaves its
    // playlist; 0 keeps it.
    qint64 Lifetime { 0 };
    QString Icon;
    QString Animation;
    // A source of the board file whose value the message shows, in place
    // of a text of its own; empty: none.
    QString source;

    // The spans' texts as one line.
    QString Text() const;
    friend bool operator==(const TBoardMessage& a, const TBoardMessage& b);
    friend bool operator!=(const TBoardMessage& a, const TBoardMessage& b) { return !(a == b); }
};

// A message that interrupts: over the whole board (Zone empty) or one
// zone, named or by its index.
struct TBoardNotify
{
    TBoardMessage Message;
    QString Zone;
};

namespace BoardMessage {
// The names a client gives effects and alignments, in the enumerations'
// order: "print", "scroll-left", … and "left", "center", "right".
const QStringList& EffectNames();
const QStringList& AlignNames();

// The limits of a message, shared with the documentation's table.
constexpr int MaxTextLength = 1024;
constexpr int MaxSpans = 64;
constexpr int MaxIdLength = 64;

// A message from a request's body, or from a value inside a larger
// document under `path` ("playlists.main[2]").
TBoardRead<TBoardMessage> Read(const QByteArray& json, const TBoardAssets& assets);
TBoardRead<TBoardMessage> Read(const QJsonValue& value, const TBoardAssets& assets, const QString& path);
// An array of messages (a whole playlist); ids must differ.
TBoardRead<QList<TBoardMessage>> ReadList(const QByteArray& json, const TBoardAssets& assets);
TBoardRead<QList<TBoardMessage>> ReadList(const QJsonValue& value, const TBoardAssets& assets, const QString& path);
// A message's fields with "zone" beside them.
TBoardRead<TBoardNotify> ReadNotify(const QByteArray& json, const TBoardAssets& assets);

// The message as JSON that Read takes back to the same message.
QJsonObject Write(const TBoardMessage& message);

// Whether `id` may be a message's id: 1 to MaxIdLength letters, digits,
// '-', '_' or '.'.
bool IsId(const QString& id);
}
