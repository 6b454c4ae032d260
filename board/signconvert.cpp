#include "signconvert.h"

#include <QImageReader>
#include <QRegularExpression>

const TDotFont& TAssetCache::Font(const QString& name, QString* error)
{
    const auto found = FFonts.constFind(name);
    if (found != FFonts.constEnd())
        return found.value();
    const QString path = FAssets.PathOf(TBoardAssets::Kind::Font, name);
    QString why = QStringLiteral("no such file in the board's font folder");
    if (!path.isEmpty()) {
        TDotFont font = TDotFont::load(path, &why);
        if (font.isValid())
            return FFonts.insert(name, std::move(font)).value();
    }
    if (error)
        *error = QStringLiteral("font \"%1\": %2").arg(name, why);
    return TDotFont::standard();
}

QImage TAssetCache::Icon(const QString& name, QString* error)
{
    const auto found = FIcons.constFind(name);
    if (found != FIcons.constEnd())
        return found.value();
    const QString path = FAssets.PathOf(TBoardAssets::Kind::Picture, name);
    QImage image;
    QString why;
    if (path.isEmpty()) {
        why = QStringLiteral("no such file in the board's picture folder");
    } else {
        QImageReader reader(path);
        if (!reader.read(&image))
            why = reader.errorString();
    }
    if (!why.isEmpty()) {
        if (error)
            *error = QStringLiteral("icon \"%1\": %2").arg(name, why);
        return QImage();
    }
    FIcons.insert(name, image);
    return image;
}

TDotAnimation TAssetCache::Animation(const QString& name, const QList<QColor>& palette, QString* error)
{
    const auto found = FAnimations.constFind(name);
    if (found != FAnimations.constEnd() && found->Palette == palette)
        return found->Animation;
    const QString path = FAssets.PathOf(TBoardAssets::Kind::Picture, name);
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

const QRegularExpression& ClockField()
{
    static const QRegularExpression field(QStringLiteral("\\{(time|date):([^{}]*)\\}"));
    return field;
}

}

bool HasClock(const QString& text)
{
    return ClockField().match(text).hasMatch();
}

QString ExpandClock(const QString& text, const QDateTime& now)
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
    out += QStringView(text).mid(last);
    return out;
}

TSignMessage ToSignMessage(const TBoardMessage& message, TAssetCache& assets, const QList<QColor>& palette,
                           QStringList* errors, std::function<QDateTime()> clock)
{
    const auto report = [errors](const QString& error) {
        if (errors && !error.isEmpty())
            errors->append(error);
    };
    TSignMessage sign;
    // The value first: spans without a value of their own take it.
    sign.setValue(std::uint8_t(message.Value));
    const QString text = message.Text();
    if (message.Spanned) {
        // A text source gives the sign a plain text in one value, so the
        // clock fields of spans are read once, when the message is taken.
        const QDateTime now = HasClock(text) ? clock() : QDateTime();
        QList<TTextSpan> spans;
        for (const TBoardSpan& span : message.Spans)
            spans.append({ now.isValid() ? ExpandClock(span.Text, now) : span.Text, std::uint8_t(span.Value), span.Blink });
        sign.setSpans(spans);
    } else {
        sign.setText(text);
        if (HasClock(text))
            sign.setTextSource([text, clock] { return ExpandClock(text, clock()); });
    }
    if (!message.Font.isEmpty()) {
        QString error;
        sign.setFont(assets.Font(message.Font, &error));
        report(error);
    }
    switch (message.Alignment) {
    case TBoardMessage::Align::Left: sign.setAlignment(Qt::AlignLeft | Qt::AlignVCenter); break;
    case TBoardMessage::Align::Center: sign.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter); break;
    case TBoardMessage::Align::Right: sign.setAlignment(Qt::AlignRight | Qt::AlignVCenter); break;
    }
    sign.setEntry(message.Entry);
    sign.setExit(message.Exit);
    sign.setPause(message.Pause);
    sign.setRepeat(message.Repeat);
    sign.setSpeed(message.Speed);
    sign.setBlink(message.Blink);
    if (!message.Icon.isEmpty()) {
        QString error;
        sign.setIcon(assets.Icon(message.Icon, &error));
        report(error);
    }
    if (!message.Animation.isEmpty() && !palette.isEmpty()) {
        QString error;
        sign.setAnimation(assets.Animation(message.Animation, palette, &error));
        report(error);
    }
    return sign;
}

}
