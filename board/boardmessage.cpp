/*
 * Turns JSON from clients and the board file into checked messages, and messages back into JSON.
 * The entry points put an object into a TJsonFields and run readFields over it; finish() then
 * decides between the message and an error that names the field. Fonts, pictures and sources are
 * looked up in a TBoardAssets while reading, so a message that names a missing one is refused
 * before the board keeps it. Effects and alignments pass through as indexes into lists of names,
 * which must stay in step with the enumerations.
 */
#include "boardmessage.h"

#include "jsonfields_p.h"

#include <panneau/dotanimation.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QSet>

#include <cstdint>
#include <iterator>

namespace {

// "ScrollLeft" -> "scroll-left".
QString apiName(const char* enumName)
{
    QString name;
    for (const char* c = enumName; *c; ++c) {
        if (*c >= 'A' && *c <= 'Z') {
            if (c != enumName)
                name += QLatin1Char('-');
            name += QLatin1Char(char(*c - 'A' + 'a'));
        } else {
            name += QLatin1Char(*c);
        }
    }
    return name;
}

// Every effect, in the order of their API names; spelt so that it holds
// whether the effects are numbered from 0 or not.
const TSignEffect::Effect Effects[] = {
    TSignEffect::Print,    TSignEffect::ScrollLeft, TSignEffect::ScrollRight, TSignEffect::ScrollUp,
    TSignEffect::ScrollDown, TSignEffect::WipeLeft, TSignEffect::WipeRight,   TSignEffect::Opening,
    TSignEffect::Closing,  TSignEffect::Blinds,     TSignEffect::Dissolve,    TSignEffect::Slice,
    TSignEffect::GrowUp,   TSignEffect::GrowDown,
};

// The place of an effect in Effects, which is also the place of its name in effectNames(). A kind
// missing from Effects gives 0, the index of Print, so a new effect has to be added there to be
// read and written under its own name.
int effectIndex(TSignEffect::Effect kind)
{
    for (std::size_t i = 0; i < std::size(Effects); ++i) {
        if (Effects[i] == kind)
            return int(i);
    }
    return 0;
}

// The text: a string, or an array of spans; a message that shows an
// animation may have none.
bool readText(TJsonFields& fields, TBoardMessage& message)
{
    const QString key = QStringLiteral("text");
    const QJsonValue text = fields.take(key);
    if (fields.failed())
        return false;
    // Only a text left out altogether counts as none. A null is not undefined, so a null text
    // beside an animation goes on to the error about types.
    if (text.isUndefined() && fields.has(QStringLiteral("animation"))) {
        message.spans.clear();
        message.spanned = false;
        return true;
    }
    if (text.isString()) {
        if (text.toString().size() > BoardMessage::MaxTextLength)
            return fields.fail(fields.pathOf(key),
                               QStringLiteral("must be at most %1 characters long").arg(BoardMessage::MaxTextLength));
        // A plain string becomes one span that carries the message's value; `spanned` remembers
        // the form, so that write() gives a string back.
        message.spans = { TBoardSpan { text.toString(), message.value, false } };
        message.spanned = false;
        return true;
    }
    if (!text.isArray()) {
        return fields.fail(fields.pathOf(key), text.isUndefined()
                               ? QStringLiteral("is required: a string, or an array of spans {\"text\", \"value\", \"blink\"}")
                               : QStringLiteral("must be a string or an array of spans, not %1").arg(BoardJson::typeName(text)));
    }
    const QJsonArray spans = text.toArray();
    if (spans.isEmpty() || spans.size() > BoardMessage::MaxSpans)
        return fields.fail(fields.pathOf(key),
                           QStringLiteral("must hold 1 to %1 spans").arg(BoardMessage::MaxSpans));
    int length = 0;
    message.spans.clear();
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const QString path = fields.pathOf(key) + QStringLiteral("[%1]").arg(i);
        if (!spans[i].isObject())
            return fields.fail(path, QStringLiteral("must be a span {\"text\", \"value\", \"blink\"}, not %1")
                                         .arg(BoardJson::typeName(spans[i])));
        TJsonFields spanFields(spans[i].toObject(), path);
        TBoardSpan span { QString(), message.value, false };
        if (!spanFields.has(QStringLiteral("text")))
            spanFields.fail(spanFields.pathOf(QStringLiteral("text")), QStringLiteral("is required"));
        spanFields.readString(QStringLiteral("text"), BoardMessage::MaxTextLength, span.text);
        spanFields.readInt(QStringLiteral("value"), 1, 255, span.value);
        spanFields.readBool(QStringLiteral("blink"), span.blink);
        // The span's fields have an error state of their own. It is carried over into `fields`,
        // the one that the callers ask.
        if (const auto error = spanFields.finish())
            return fields.fail(error->field, error->message);
        // The limit holds for the spans together too: 600 and 500 characters pass one by one, but
        // their sum of 1100 is refused at the second span.
        length += int(span.text.size());
        if (length > BoardMessage::MaxTextLength)
            return fields.fail(fields.pathOf(key),
                               QStringLiteral("must be at most %1 characters long in all").arg(BoardMessage::MaxTextLength));
        message.spans.append(span);
    }
    message.spanned = true;
    return true;
}

// Why the picture at `path` cannot be a message's icon or animation, from
// its head alone (the whole file is read when the message shows); empty
// when it can.
QString pictureFault(const QString& path, bool animation)
{
    QSize size;
    if (animation) {
        // Read through giflib, not Qt's image plugins: its head is enough.
        QFile file(path);
        // Six bytes of signature, then the width and the height. A file that cannot be opened
        // leaves the head empty and is refused as not a GIF.
        const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(10) : QByteArray();
        if (head.size() < 10 || !(head.startsWith("GIF87a") || head.startsWith("GIF89a")))
            return QStringLiteral("is not a GIF");
        // A char may be signed: without the cast a byte of 200 would come out as -56 and spoil the
        // size.
        const auto byte = [&](int i) { return int(std::uint8_t(head[i])); };
        // Two bytes each, the low one first: 64 and 1 make 64 | 1 << 8 = 320 pixels.
        size = QSize(byte(6) | byte(7) << 8, byte(8) | byte(9) << 8);
    } else {
        QImageReader reader(path);
        if (!reader.canRead())
            return QStringLiteral("is not a picture that the board can read");
        size = reader.size();
    }
    if (size.width() > TDotAnimation::MaxSide || size.height() > TDotAnimation::MaxSide)
        return QStringLiteral("is larger than %1 x %1 pixels").arg(TDotAnimation::MaxSide);
    return QString();
}

// Puts the name, not the path, into `out`, and only once all checks have passed, so an empty or
// refused name leaves the message's field as it was.
bool readAsset(TJsonFields& fields, const QString& key, TBoardAssets::Kind kind, const TBoardAssets& assets, QString& out)
{
    QString name;
    if (!fields.readPlainName(key, name))
        return false;
    if (name.isEmpty())
        return true;
    const bool font = kind == TBoardAssets::Kind::Font;
    // pathOf gives an empty path both for no folder and for no file; the folder is tested first so
    // that the client learns which of the two is missing.
    if ((font ? assets.fonts : assets.pictures).isEmpty())
        return fields.fail(fields.pathOf(key), font ? QStringLiteral("the board has no font folder")
                                                    : QStringLiteral("the board has no picture folder"));
    const QString path = assets.pathOf(kind, name);
    if (path.isEmpty())
        return fields.fail(fields.pathOf(key), QStringLiteral("no file named \"%1\" in the board's %2 folder")
                                                   .arg(name, font ? QStringLiteral("font") : QStringLiteral("picture")));
    if (!font) {
        // Icons and animations share one folder and one kind, so the key alone tells which test
        // applies: a GIF for an animation, whatever Qt's image reader takes for an icon.
        const QString fault = pictureFault(path, key == QLatin1String("animation"));
        if (!fault.isEmpty())
            return fields.fail(fields.pathOf(key), QStringLiteral("\"%1\" %2").arg(name, fault));
    }
    out = name;
    return true;
}

// A source in place of the text: one of the board file's, named, never
// an address.
bool ReadSource(TJsonFields& fields, const TBoardAssets& assets, TBoardMessage& message)
{
    const QString key = QStringLiteral("source");
    if (!fields.readString(key, BoardMessage::MaxIdLength, message.source))
        return false;
    if (!assets.sources.contains(message.source)) {
        return fields.fail(fields.pathOf(key), assets.sources.isEmpty()
                               ? QStringLiteral("the board file sets up no sources")
                               : QStringLiteral("no source is named \"%1\"; the board file's are %2")
                                     .arg(message.source, assets.sources.join(QStringLiteral(", "))));
    }
    // readText does not run for a message with a source, so a text beside it is refused here with
    // a reason of its own.
    if (fields.has(QStringLiteral("text")))
        return fields.fail(fields.pathOf(QStringLiteral("text")), QStringLiteral("a message with a source shows the source's text, not one of its own"));
    message.spans = { TBoardSpan { QString(), message.value, false } };
    message.spanned = false;
    return true;
}

// Every field of a message but the text's, which readText reads after
// the value it defaults to.
bool readFields(TJsonFields& fields, const TBoardAssets& assets, TBoardMessage& message)
{
    // A missing id stays empty, but one that is given must pass isId(), so an empty string is
    // refused.
    if (fields.has(QStringLiteral("id"))) {
        fields.readString(QStringLiteral("id"), BoardMessage::MaxIdLength, message.id);
        if (!fields.failed() && !BoardMessage::isId(message.id))
            fields.fail(fields.pathOf(QStringLiteral("id")),
                        QStringLiteral("must be 1 to %1 letters, digits, '-', '_' or '.'").arg(BoardMessage::MaxIdLength));
    }
    fields.readInt(QStringLiteral("value"), 1, 255, message.value);
    if (fields.has(QStringLiteral("source")))
        ReadSource(fields, assets, message);
    else
        readText(fields, message);
    // readChoice works on an index into the names, starting from the message's default. The same
    // index then picks the effect from Effects, so both lists must keep one order.
    int entry = effectIndex(message.entry);
    int exit = effectIndex(message.exit);
    fields.readChoice(QStringLiteral("entry"), BoardMessage::effectNames(), entry);
    fields.readChoice(QStringLiteral("exit"), BoardMessage::effectNames(), exit);
    message.entry = Effects[entry];
    message.exit = Effects[exit];
    fields.readInt(QStringLiteral("pause"), 0, 3600000, message.pause);
    // The cast holds because the names stand in the order of Align: "center" is index 1, and so is
    // Align::Center.
    int align = int(message.alignment);
    fields.readChoice(QStringLiteral("align"), BoardMessage::alignNames(), align);
    message.alignment = TBoardMessage::Align(align);
    // The default of 0 lies outside the range a client may give, so it is reached only by leaving
    // the field out.
    if (fields.has(QStringLiteral("speed"))) {
        fields.readDouble(QStringLiteral("speed"), 0.1, 10000, message.speed);
    }
    fields.readInt(QStringLiteral("blink"), 0, 60000, message.blink);
    // readInt takes 0 to 60000 as one range; 1 to 19 are cut out here, so 10 is refused while 0
    // and 20 pass.
    if (!fields.failed() && message.blink != 0 && message.blink < 20)
        fields.fail(fields.pathOf(QStringLiteral("blink")), QStringLiteral("must be 0 (none) or from 20 to 60000 ms"));
    fields.readInt(QStringLiteral("repeat"), 1, 10000, message.repeat);
    // Up to 366 days, which is 31622400000 ms: more than a 32-bit int holds, hence the qint64
    // before the multiplication.
    fields.readInt64(QStringLiteral("lifetime"), 1, qint64(366) * 24 * 3600 * 1000, message.lifetime);
    readAsset(fields, QStringLiteral("font"), TBoardAssets::Kind::Font, assets, message.font);
    readAsset(fields, QStringLiteral("icon"), TBoardAssets::Kind::Picture, assets, message.icon);
    readAsset(fields, QStringLiteral("animation"), TBoardAssets::Kind::Picture, assets, message.animation);
    return !fields.failed();
}

TBoardError notAnObject(const QString& path, const QJsonValue& value)
{
    return { path, QStringLiteral("must be a message object, not %1").arg(BoardJson::typeName(value)) };
}

}

// The name must be a plain one before it is joined to the folder; that keeps clients inside it.
// The disk is asked at each call, so a name that passed while reading can give an empty path
// later, when the file is gone.
QString TBoardAssets::pathOf(Kind kind, const QString& name) const
{
    const QString& folder = kind == Kind::Font ? fonts : pictures;
    if (folder.isEmpty() || !BoardJson::isPlainName(name))
        return QString();
    const QString path = QDir(folder).filePath(name);
    return QFileInfo(path).isFile() ? path : QString();
}

QString TBoardMessage::text() const
{
    QString text;
    for (const TBoardSpan& span : spans)
        text += span.text;
    return text;
}

// Every field counts, `spanned` too: the string "A" and an array of one span "A" are different
// messages, as write() puts them out differently. A field added to TBoardMessage belongs here, in
// readFields and in write() alike.
bool operator==(const TBoardMessage& a, const TBoardMessage& b)
{
    return a.id == b.id && a.spans == b.spans && a.spanned == b.spanned && a.entry == b.entry && a.exit == b.exit
        && a.pause == b.pause && a.value == b.value && a.font == b.font && a.alignment == b.alignment
        && a.speed == b.speed && a.blink == b.blink && a.repeat == b.repeat && a.lifetime == b.lifetime
        && a.icon == b.icon && a.animation == b.animation && a.source == b.source;
}

namespace BoardMessage {

const QStringList& effectNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const TSignEffect::Effect kind : Effects)
            list.append(apiName(Panneau::SignEffects::name(kind)));
        return list;
    }();
    return names;
}

const QStringList& alignNames()
{
    static const QStringList names { QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right") };
    return names;
}

// Compares with ASCII ranges, so a letter such as 'é' is refused. Preset names go through the same
// test.
bool isId(const QString& id)
{
    if (id.isEmpty() || id.size() > MaxIdLength)
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-'
            || u == '_' || u == '.';
        if (!ok)
            return false;
    }
    return true;
}

// Errors gather in `fields` during the reading, and finish() is asked before the message is
// returned, so the caller gets either a whole message or an error.
TBoardRead<TBoardMessage> read(const QJsonValue& value, const TBoardAssets& assets, const QString& path)
{
    if (!value.isObject())
        return notAnObject(path, value);
    TJsonFields fields(value.toObject(), path);
    TBoardMessage message;
    readFields(fields, assets, message);
    if (const auto error = fields.finish())
        return *error;
    return message;
}

TBoardRead<TBoardMessage> read(const QByteArray& json, const TBoardAssets& assets)
{
    const TBoardRead<QJsonValue> document = BoardJson::parseDocument(json);
    if (!document.ok())
        return document.error();
    return read(document.value(), assets, QString());
}

// One bad message refuses the whole list; an empty array gives an empty list.
TBoardRead<QList<TBoardMessage>> readList(const QJsonValue& value, const TBoardAssets& assets, const QString& path)
{
    if (!value.isArray())
        return TBoardError { path, QStringLiteral("must be an array of messages, not %1").arg(BoardJson::typeName(value)) };
    const QJsonArray array = value.toArray();
    QList<TBoardMessage> messages;
    QSet<QString> ids;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString itemPath = path + QStringLiteral("[%1]").arg(i);
        TBoardRead<TBoardMessage> message = read(array[i], assets, itemPath);
        if (!message.ok())
            return message.error();
        const QString& id = message.value().id;
        // Messages without an id may come in any number: the empty id goes into the set as well,
        // but is not compared.
        if (!id.isEmpty() && ids.contains(id))
            return TBoardError { itemPath + QStringLiteral(".id"), QStringLiteral("\"%1\" is in the list twice").arg(id) };
        ids.insert(id);
        // `id` refers into `message`, so its last use has to come before this move.
        messages.append(std::move(message.value()));
    }
    return messages;
}

TBoardRead<QList<TBoardMessage>> readList(const QByteArray& json, const TBoardAssets& assets)
{
    const TBoardRead<QJsonValue> document = BoardJson::parseDocument(json);
    if (!document.ok())
        return document.error();
    return readList(document.value(), assets, QString());
}

TBoardRead<TBoardNotify> readNotify(const QByteArray& json, const TBoardAssets& assets)
{
    const TBoardRead<QJsonValue> document = BoardJson::parseDocument(json);
    if (!document.ok())
        return document.error();
    if (!document.value().isObject())
        return notAnObject(QString(), document.value());
    TJsonFields fields(document.value().toObject(), QString());
    TBoardNotify notify;
    const QJsonValue zone = fields.take(QStringLiteral("zone"));
    // A zone is kept as text either way: the number 2 becomes "2". A number must be whole and from
    // 0 to 999; 2.5 fails, as int(2.5) is 2. The range is tested before the cast, since casting a
    // double too large for an int is undefined. A missing zone stays empty and means the whole
    // board.
    if (zone.isString() && !zone.toString().isEmpty() && zone.toString().size() <= 64)
        notify.zone = zone.toString();
    else if (zone.isDouble() && zone.toDouble() >= 0 && zone.toDouble() < 1000 && zone.toDouble() == int(zone.toDouble()))
        notify.zone = QString::number(int(zone.toDouble()));
    else if (!zone.isUndefined())
        fields.fail(QStringLiteral("zone"), QStringLiteral("must be a zone's name or index"));
    readFields(fields, assets, notify.message);
    if (const auto error = fields.finish())
        return *error;
    // It holds the board (or its zone) until it is done: that is bounded.
    const TBoardMessage& message = notify.message;
    // Multiplied as qint64, since 10000 repeats of 3600000 ms are more than an int holds. 24
    // repeats of an hour make 86400000 ms, exactly the limit, and pass; 25 are refused.
    if (qint64(message.repeat) * message.pause > BoardMessage::MaxNotifyMs)
        return TBoardError { QStringLiteral("repeat"), QStringLiteral("a notification stands at most 24 h in all; repeat %1 times a pause of %2 ms is more")
                                                           .arg(message.repeat)
                                                           .arg(message.pause) };
    return notify;
}

QJsonObject write(const TBoardMessage& message)
{
    QJsonObject object;
    if (!message.id.isEmpty())
        object.insert(QStringLiteral("id"), message.id);
    // The source is tested before the plain text because such a message holds one empty span,
    // which would otherwise go out as an empty "text". A message with only an animation has no
    // spans and gets neither field.
    if (message.spanned) {
        QJsonArray spans;
        for (const TBoardSpan& span : message.spans) {
            QJsonObject s { { QStringLiteral("text"), span.text }, { QStringLiteral("value"), span.value } };
            if (span.blink)
                s.insert(QStringLiteral("blink"), true);
            spans.append(s);
        }
        object.insert(QStringLiteral("text"), spans);
    } else if (!message.source.isEmpty()) {
        object.insert(QStringLiteral("source"), message.source);
    } else if (!message.spans.isEmpty()) {
        object.insert(QStringLiteral("text"), message.text());
    }
    object.insert(QStringLiteral("value"), message.value);
    object.insert(QStringLiteral("entry"), effectNames().value(effectIndex(message.entry)));
    object.insert(QStringLiteral("exit"), effectNames().value(effectIndex(message.exit)));
    object.insert(QStringLiteral("pause"), message.pause);
    object.insert(QStringLiteral("align"), alignNames().value(int(message.alignment)));
    object.insert(QStringLiteral("repeat"), message.repeat);
    // Reading refuses 0 for the speed and for the lifetime below, so an unset one is left out
    // rather than written as 0.
    if (message.speed > 0)
        object.insert(QStringLiteral("speed"), message.speed);
    if (message.blink > 0)
        object.insert(QStringLiteral("blink"), message.blink);
    if (message.lifetime > 0)
        object.insert(QStringLiteral("lifetime"), message.lifetime);
    if (!message.font.isEmpty())
        object.insert(QStringLiteral("font"), message.font);
    if (!message.icon.isEmpty())
        object.insert(QStringLiteral("icon"), message.icon);
    if (!message.animation.isEmpty())
        object.insert(QStringLiteral("animation"), message.animation);
    return object;
}

}
