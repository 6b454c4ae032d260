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
QString ApiName(const char* enumName)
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
const TSignEffect::Kind Effects[] = {
    TSignEffect::Print,    TSignEffect::ScrollLeft, TSignEffect::ScrollRight, TSignEffect::ScrollUp,
    TSignEffect::ScrollDown, TSignEffect::WipeLeft, TSignEffect::WipeRight,   TSignEffect::Opening,
    TSignEffect::Closing,  TSignEffect::Blinds,     TSignEffect::Dissolve,    TSignEffect::Slice,
    TSignEffect::GrowUp,   TSignEffect::GrowDown,
};

int EffectIndex(TSignEffect::Kind kind)
{
    for (std::size_t i = 0; i < std::size(Effects); ++i) {
        if (Effects[i] == kind)
            return int(i);
    }
    return 0;
}

// The text: a string, or an array of spans.
bool ReadText(TJsonFields& fields, TBoardMessage& message)
{
    const QString key = QStringLiteral("text");
    const QJsonValue text = fields.Take(key);
    if (fields.Failed())
        return false;
    if (text.isString()) {
        if (text.toString().size() > BoardMessage::MaxTextLength)
            return fields.Fail(fields.PathOf(key),
                               QStringLiteral("must be at most %1 characters long").arg(BoardMessage::MaxTextLength));
        message.Spans = { TBoardSpan { text.toString(), message.Value, false } };
        message.Spanned = false;
        return true;
    }
    if (!text.isArray()) {
        return fields.Fail(fields.PathOf(key), text.isUndefined()
                               ? QStringLiteral("is required: a string, or an array of spans {\"text\", \"value\", \"blink\"}")
                               : QStringLiteral("must be a string or an array of spans, not %1").arg(BoardJson::TypeName(text)));
    }
    const QJsonArray spans = text.toArray();
    if (spans.isEmpty() || spans.size() > BoardMessage::MaxSpans)
        return fields.Fail(fields.PathOf(key),
                           QStringLiteral("must hold 1 to %1 spans").arg(BoardMessage::MaxSpans));
    int length = 0;
    message.Spans.clear();
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const QString path = fields.PathOf(key) + QStringLiteral("[%1]").arg(i);
        if (!spans[i].isObject())
            return fields.Fail(path, QStringLiteral("must be a span {\"text\", \"value\", \"blink\"}, not %1")
                                         .arg(BoardJson::TypeName(spans[i])));
        TJsonFields spanFields(spans[i].toObject(), path);
        TBoardSpan span { QString(), message.Value, false };
        if (!spanFields.Has(QStringLiteral("text")))
            spanFields.Fail(spanFields.PathOf(QStringLiteral("text")), QStringLiteral("is required"));
        spanFields.String(QStringLiteral("text"), BoardMessage::MaxTextLength, span.Text);
        spanFields.Int(QStringLiteral("value"), 1, 255, span.Value);
        spanFields.Bool(QStringLiteral("blink"), span.Blink);
        if (const auto error = spanFields.Finish())
            return fields.Fail(error->Field, error->Message);
        length += int(span.Text.size());
        if (length > BoardMessage::MaxTextLength)
            return fields.Fail(fields.PathOf(key),
                               QStringLiteral("must be at most %1 characters long in all").arg(BoardMessage::MaxTextLength));
        message.Spans.append(span);
    }
    message.Spanned = true;
    return true;
}

// Why the picture at `path` cannot be a message's icon or animation, from
// its head alone (the whole file is read when the message shows); empty
// when it can.
QString PictureFault(const QString& path, bool animation)
{
    QSize size;
    if (animation) {
        // Read through giflib, not Qt's image plugins: its head is enough.
        QFile file(path);
        const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(10) : QByteArray();
        if (head.size() < 10 || !(head.startsWith("GIF87a") || head.startsWith("GIF89a")))
            return QStringLiteral("is not a GIF");
        const auto byte = [&](int i) { return int(std::uint8_t(head[i])); };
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

bool ReadAsset(TJsonFields& fields, const QString& key, TBoardAssets::Kind kind, const TBoardAssets& assets, QString& out)
{
    QString name;
    if (!fields.PlainName(key, name))
        return false;
    if (name.isEmpty())
        return true;
    const bool font = kind == TBoardAssets::Kind::Font;
    if ((font ? assets.Fonts : assets.Pictures).isEmpty())
        return fields.Fail(fields.PathOf(key), font ? QStringLiteral("the board has no font folder")
                                                    : QStringLiteral("the board has no picture folder"));
    const QString path = assets.PathOf(kind, name);
    if (path.isEmpty())
        return fields.Fail(fields.PathOf(key), QStringLiteral("no file named \"%1\" in the board's %2 folder")
                                                   .arg(name, font ? QStringLiteral("font") : QStringLiteral("picture")));
    if (!font) {
        const QString fault = PictureFault(path, key == QLatin1String("animation"));
        if (!fault.isEmpty())
            return fields.Fail(fields.PathOf(key), QStringLiteral("\"%1\" %2").arg(name, fault));
    }
    out = name;
    return true;
}

// A source in place of the text: one of the board file's, named, never
// an address.
bool ReadSource(TJsonFields& fields, const TBoardAssets& assets, TBoardMessage& message)
{
    const QString key = QStringLiteral("source");
    if (!fields.String(key, BoardMessage::MaxIdLength, message.source))
        return false;
    if (!assets.sources.contains(message.source)) {
        return fields.Fail(fields.PathOf(key), assets.sources.isEmpty()
                               ? QStringLiteral("the board file sets up no sources")
                               : QStringLiteral("no source is named \"%1\"; the board file's are %2")
                                     .arg(message.source, assets.sources.join(QStringLiteral(", "))));
    }
    if (fields.Has(QStringLiteral("text")))
        return fields.Fail(fields.PathOf(QStringLiteral("text")), QStringLiteral("a message with a source shows the source's text, not one of its own"));
    message.Spans = { TBoardSpan { QString(), message.Value, false } };
    message.Spanned = false;
    return true;
}

// Every field of a message but the text's, which ReadText reads after
// the value it defaults to.
bool ReadFields(TJsonFields& fields, const TBoardAssets& assets, TBoardMessage& message)
{
    if (fields.Has(QStringLiteral("id"))) {
        fields.String(QStringLiteral("id"), BoardMessage::MaxIdLength, message.Id);
        if (!fields.Failed() && !BoardMessage::IsId(message.Id))
            fields.Fail(fields.PathOf(QStringLiteral("id")),
                        QStringLiteral("must be 1 to %1 letters, digits, '-', '_' or '.'").arg(BoardMessage::MaxIdLength));
    }
    fields.Int(QStringLiteral("value"), 1, 255, message.Value);
    if (fields.Has(QStringLiteral("source")))
        ReadSource(fields, assets, message);
    else
        ReadText(fields, message);
    int entry = EffectIndex(message.Entry);
    int exit = EffectIndex(message.Exit);
    fields.Choice(QStringLiteral("entry"), BoardMessage::EffectNames(), entry);
    fields.Choice(QStringLiteral("exit"), BoardMessage::EffectNames(), exit);
    message.Entry = Effects[entry];
    message.Exit = Effects[exit];
    fields.Int(QStringLiteral("pause"), 0, 3600000, message.Pause);
    int align = int(message.Alignment);
    fields.Choice(QStringLiteral("align"), BoardMessage::AlignNames(), align);
    message.Alignment = TBoardMessage::Align(align);
    if (fields.Has(QStringLiteral("speed"))) {
        fields.Double(QStringLiteral("speed"), 0.1, 10000, message.Speed);
    }
    fields.Int(QStringLiteral("blink"), 0, 60000, message.Blink);
    if (!fields.Failed() && message.Blink != 0 && message.Blink < 20)
        fields.Fail(fields.PathOf(QStringLiteral("blink")), QStringLiteral("must be 0 (none) or from 20 to 60000 ms"));
    fields.Int(QStringLiteral("repeat"), 1, 10000, message.Repeat);
    fields.Int64(QStringLiteral("lifetime"), 1, qint64(366) * 24 * 3600 * 1000, message.Lifetime);
    ReadAsset(fields, QStringLiteral("font"), TBoardAssets::Kind::Font, assets, message.Font);
    ReadAsset(fields, QStringLiteral("icon"), TBoardAssets::Kind::Picture, assets, message.Icon);
    ReadAsset(fields, QStringLiteral("animation"), TBoardAssets::Kind::Picture, assets, message.Animation);
    return !fields.Failed();
}

TBoardError NotAnObject(const QString& path, const QJsonValue& value)
{
    return { path, QStringLiteral("must be a message object, not %1").arg(BoardJson::TypeName(value)) };
}

}

QString TBoardAssets::PathOf(Kind kind, const QString& name) const
{
    const QString& folder = kind == Kind::Font ? Fonts : Pictures;
    if (folder.isEmpty() || !BoardJson::IsPlainName(name))
        return QString();
    const QString path = QDir(folder).filePath(name);
    return QFileInfo(path).isFile() ? path : QString();
}

QString TBoardMessage::Text() const
{
    QString text;
    for (const TBoardSpan& span : Spans)
        text += span.Text;
    return text;
}

bool operator==(const TBoardMessage& a, const TBoardMessage& b)
{
    return a.Id == b.Id && a.Spans == b.Spans && a.Spanned == b.Spanned && a.Entry == b.Entry && a.Exit == b.Exit
        && a.Pause == b.Pause && a.Value == b.Value && a.Font == b.Font && a.Alignment == b.Alignment
        && a.Speed == b.Speed && a.Blink == b.Blink && a.Repeat == b.Repeat && a.Lifetime == b.Lifetime
        && a.Icon == b.Icon && a.Animation == b.Animation && a.source == b.source;
}

namespace BoardMessage {

const QStringList& EffectNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const TSignEffect::Kind kind : Effects)
            list.append(ApiName(SignEffects::Name(kind)));
        return list;
    }();
    return names;
}

const QStringList& AlignNames()
{
    static const QStringList names { QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right") };
    return names;
}

bool IsId(const QString& id)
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

TBoardRead<TBoardMessage> Read(const QJsonValue& value, const TBoardAssets& assets, const QString& path)
{
    if (!value.isObject())
        return NotAnObject(path, value);
    TJsonFields fields(value.toObject(), path);
    TBoardMessage message;
    ReadFields(fields, assets, message);
    if (const auto error = fields.Finish())
        return *error;
    return message;
}

TBoardRead<TBoardMessage> Read(const QByteArray& json, const TBoardAssets& assets)
{
    const TBoardRead<QJsonValue> document = BoardJson::ParseDocument(json);
    if (!document.Ok())
        return document.Error();
    return Read(document.Value(), assets, QString());
}

TBoardRead<QList<TBoardMessage>> ReadList(const QJsonValue& value, const TBoardAssets& assets, const QString& path)
{
    if (!value.isArray())
        return TBoardError { path, QStringLiteral("must be an array of messages, not %1").arg(BoardJson::TypeName(value)) };
    const QJsonArray array = value.toArray();
    QList<TBoardMessage> messages;
    QSet<QString> ids;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString itemPath = path + QStringLiteral("[%1]").arg(i);
        TBoardRead<TBoardMessage> message = Read(array[i], assets, itemPath);
        if (!message.Ok())
            return message.Error();
        const QString& id = message.Value().Id;
        if (!id.isEmpty() && ids.contains(id))
            return TBoardError { itemPath + QStringLiteral(".id"), QStringLiteral("\"%1\" is in the list twice").arg(id) };
        ids.insert(id);
        messages.append(std::move(message.Value()));
    }
    return messages;
}

TBoardRead<QList<TBoardMessage>> ReadList(const QByteArray& json, const TBoardAssets& assets)
{
    const TBoardRead<QJsonValue> document = BoardJson::ParseDocument(json);
    if (!document.Ok())
        return document.Error();
    return ReadList(document.Value(), assets, QString());
}

TBoardRead<TBoardNotify> ReadNotify(const QByteArray& json, const TBoardAssets& assets)
{
    const TBoardRead<QJsonValue> document = BoardJson::ParseDocument(json);
    if (!document.Ok())
        return document.Error();
    if (!document.Value().isObject())
        return NotAnObject(QString(), document.Value());
    TJsonFields fields(document.Value().toObject(), QString());
    TBoardNotify notify;
    const QJsonValue zone = fields.Take(QStringLiteral("zone"));
    if (zone.isString() && !zone.toString().isEmpty() && zone.toString().size() <= 64)
        notify.Zone = zone.toString();
    else if (zone.isDouble() && zone.toDouble() >= 0 && zone.toDouble() < 1000 && zone.toDouble() == int(zone.toDouble()))
        notify.Zone = QString::number(int(zone.toDouble()));
    else if (!zone.isUndefined())
        fields.Fail(QStringLiteral("zone"), QStringLiteral("must be a zone's name or index"));
    ReadFields(fields, assets, notify.Message);
    if (const auto error = fields.Finish())
        return *error;
    return notify;
}

QJsonObject Write(const TBoardMessage& message)
{
    QJsonObject object;
    if (!message.Id.isEmpty())
        object.insert(QStringLiteral("id"), message.Id);
    if (message.Spanned) {
        QJsonArray spans;
        for (const TBoardSpan& span : message.Spans) {
            QJsonObject s { { QStringLiteral("text"), span.Text }, { QStringLiteral("value"), span.Value } };
            if (span.Blink)
                s.insert(QStringLiteral("blink"), true);
            spans.append(s);
        }
        object.insert(QStringLiteral("text"), spans);
    } else if (message.source.isEmpty()) {
        object.insert(QStringLiteral("text"), message.Text());
    } else {
        object.insert(QStringLiteral("source"), message.source);
    }
    object.insert(QStringLiteral("value"), message.Value);
    object.insert(QStringLiteral("entry"), EffectNames().value(EffectIndex(message.Entry)));
    object.insert(QStringLiteral("exit"), EffectNames().value(EffectIndex(message.Exit)));
    object.insert(QStringLiteral("pause"), message.Pause);
    object.insert(QStringLiteral("align"), AlignNames().value(int(message.Alignment)));
    object.insert(QStringLiteral("repeat"), message.Repeat);
    if (message.Speed > 0)
        object.insert(QStringLiteral("speed"), message.Speed);
    if (message.Blink > 0)
        object.insert(QStringLiteral("blink"), message.Blink);
    if (message.Lifetime > 0)
        object.insert(QStringLiteral("lifetime"), message.Lifetime);
    if (!message.Font.isEmpty())
        object.insert(QStringLiteral("font"), message.Font);
    if (!message.Icon.isEmpty())
        object.insert(QStringLiteral("icon"), message.Icon);
    if (!message.Animation.isEmpty())
        object.insert(QStringLiteral("animation"), message.Animation);
    return object;
}

}
