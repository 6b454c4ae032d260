/*
 * Builds a sign's message from a board's message, loading the fonts, pictures and animations it
 * names through a cache. What loads is kept by name, while a failure is not, so a later request
 * tries the file again. A failed load does not stop the conversion: its error is added to the list
 * and the rest of the message is still set. Clock fields are filled in once for spans, but through
 * a callback for plain text.
 */
#include "signconvert.h"

#include <QImageReader>
#include <QRegularExpression>

const TDotFont& TAssetCache::font(const QString& name, QString* error)
{
    const auto found = FFonts.constFind(name);
    if (found != FFonts.constEnd())
        return found.value();
    const QString path = FAssets.pathOf(TBoardAssets::Kind::Font, name);
    // This reason stands when no path is found; otherwise load() is handed the string for its own.
    QString why = QStringLiteral("no such file in the board's font folder");
    if (!path.isEmpty()) {
        TDotFont font = TDotFont::load(path, &why);
        if (font.isValid())
            return FFonts.insert(name, std::move(font)).value();
    }
    if (error)
        *error = QStringLiteral("font \"%1\": %2").arg(name, why);
    // A caller gets a usable font even on failure, so the error string is the only sign that the
    // named one is not in use.
    return TDotFont::standard();
}

QImage TAssetCache::icon(const QString& name, QString* error)
{
    const auto found = FIcons.constFind(name);
    if (found != FIcons.constEnd())
        return found.value();
    const QString path = FAssets.pathOf(TBoardAssets::Kind::Picture, name);
    QImage image;
    QString why;
    if (path.isEmpty()) {
        why = QStringLiteral("no such file in the board's picture folder");
    } else {
        QImageReader reader(path);
        if (!reader.read(&image))
            why = reader.errorString();
    }
    // An empty `why` is what marks success here; a null image is returned otherwise and nothing is
    // cached.
    if (!why.isEmpty()) {
        if (error)
            *error = QStringLiteral("icon \"%1\": %2").arg(name, why);
        return QImage();
    }
    FIcons.insert(name, image);
    return image;
}

TDotAnimation TAssetCache::animation(const QString& name, const QList<QColor>& palette, QString* error)
{
    const auto found = FAnimations.constFind(name);
    // The palette is part of the match, as the animation is loaded for it: the same name with
    // other colours is loaded again and replaces the entry.
    if (found != FAnimations.constEnd() && found->palette == palette)
        return found->animation;
    const QString path = FAssets.pathOf(TBoardAssets::Kind::Picture, name);
    const TDotAnimation animation = path.isEmpty() ? TDotAnimation() : TDotAnimation::load(path, palette);
    if (!animation.isValid()) {
        if (error)
            *error = QStringLiteral("animation \"%1\": %2")
                         .arg(name, path.isEmpty() ? QStringLiteral("no such file in the board's picture folder")
                                                   : animation.errorString());
        return animation;
    }
    // One palette per name: a board has one look at a time.
    FAnimations.insert(name, { palette, animation });
    return animation;
}

namespace SignConvert {

namespace {

// For "{time:HH:mm}" the groups are "time" and "HH:mm". The format may be empty but cannot contain
// braces, so a field ends at its first closing one.
const QRegularExpression& ClockField()
{
    static const QRegularExpression field(QStringLiteral("\\{(time|date):([^{}]*)\\}"));
    return field;
}

}

bool hasClock(const QString& text)
{
    return ClockField().match(text).hasMatch();
}

// Copies the text between fields and formats each field: at 09:05, "Now {time:HH:mm}!" is built
// from "Now ", "09:05" and "!".
QString expandClock(const QString& text, const QDateTime& now)
{
    QString out;
    qsizetype last = 0;
    auto it = ClockField().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString format = m.captured(2);
        out += m.captured(1) == QLatin1String("time") ? now.time().toString(format) : now.date().toString(format);
        last = m.capturedEnd();
    }
    // Adds what follows the last field, or the whole text when there is none.
    out += QStringView(text).mid(last);
    return out;
}

// `clock` must hold a callable when the text has a clock field, because calling an empty
// std::function throws. `errors` may be null, and then failures go unreported.
TSignMessage toSignMessage(const TBoardMessage& message, TAssetCache& assets, const QList<QColor>& palette,
                           QStringList* errors, std::function<QDateTime()> clock)
{
    const auto report = [errors](const QString& error) {
        if (errors && !error.isEmpty())
            errors->append(error);
    };
    TSignMessage sign;
    // The value first: spans without a value of their own take it.
    sign.setValue(std::uint8_t(message.value));
    const QString text = message.text();
    if (message.spanned) {
        // A text source gives the sign a plain text in one value, so the
        // clock fields of spans are read once, when the message is taken.
        const QDateTime now = hasClock(text) ? clock() : QDateTime();
        QList<TTextSpan> spans;
        // An invalid `now` means no field was found and leaves the spans as they are. Otherwise
        // all spans share one moment, so a time and a date in different spans cannot disagree
        // across midnight.
        for (const TBoardSpan& span : message.spans)
            spans.append({ now.isValid() ? expandClock(span.text, now) : span.text, std::uint8_t(span.value), span.blink });
        sign.setSpans(spans);
    } else {
        sign.setText(text);
        // The lambda holds copies of the text and the clock, since it may be called after this
        // function has returned. Each call reads the clock anew.
        if (hasClock(text))
            sign.setTextSource([text, clock] { return expandClock(text, clock()); });
    }
    if (!message.font.isEmpty()) {
        QString error;
        sign.setFont(assets.font(message.font, &error));
        report(error);
    }
    switch (message.alignment) {
    case TBoardMessage::Align::Left: sign.setAlignment(Qt::AlignLeft | Qt::AlignVCenter); break;
    case TBoardMessage::Align::Center: sign.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter); break;
    case TBoardMessage::Align::Right: sign.setAlignment(Qt::AlignRight | Qt::AlignVCenter); break;
    }
    sign.setEntry(message.entry);
    sign.setExit(message.exit);
    sign.setPause(message.pause);
    sign.setRepeat(message.repeat);
    sign.setSpeed(message.speed);
    sign.setBlink(message.blink);
    if (!message.icon.isEmpty()) {
        QString error;
        sign.setIcon(assets.icon(message.icon, &error));
        report(error);
    }
    // With an empty palette the animation is left out without an error, as there are no colours to
    // load it for.
    if (!message.animation.isEmpty() && !palette.isEmpty()) {
        QString error;
        sign.setAnimation(assets.animation(message.animation, palette, &error));
        report(error);
    }
    return sign;
}

}
