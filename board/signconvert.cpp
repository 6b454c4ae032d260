#include "signconvert.h"

#include <QRegularExpression>

const TDotFont& TFontCache::Font(const QString& name, QString* error)
{
    const auto found = FFonts.constFind(name);
    if (found != FFonts.constEnd())
        return found.value();
    const QString path = FAssets.PathOf(TBoardAssets::Kind::Font, name);
    try {
        if (path.isEmpty())
            throw EDotFontError(0, "no such file in the board's font folder");
        return FFonts.insert(name, TDotFont::Load(path)).value();
    } catch (const EDotFontError& e) {
        if (error)
            *error = QStringLiteral("font \"%1\": %2").arg(name, QString::fromUtf8(e.what()));
        return TDotFont::Standard();
    }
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

TSignMessage ToSignMessage(const TBoardMessage& message, TFontCache& fonts, std::function<QDateTime()> clock)
{
    TSignMessage sign;
    const QString text = message.Text();
    sign.SetText(text);
    if (HasClock(text))
        sign.SetTextSource([text, clock] { return ExpandClock(text, clock()); });
    // FIXME: spans light one value each and a span may blink alone once
    // the sign has TSignMessage::SetSpans(QList<TTextSpan>); until then
    // the line shows in the message's value and the spans' own are lost.
    sign.SetValue(std::uint8_t(message.Value));
    if (!message.Font.isEmpty()) {
        QString error;
        sign.SetFont(fonts.Font(message.Font, &error));
    }
    switch (message.Alignment) {
    case TBoardMessage::Align::Left: sign.SetAlignment(Qt::AlignLeft | Qt::AlignVCenter); break;
    case TBoardMessage::Align::Center: sign.SetAlignment(Qt::AlignHCenter | Qt::AlignVCenter); break;
    case TBoardMessage::Align::Right: sign.SetAlignment(Qt::AlignRight | Qt::AlignVCenter); break;
    }
    sign.SetEntry(message.Entry);
    sign.SetExit(message.Exit);
    sign.SetPause(message.Pause);
    sign.SetRepeat(message.Repeat);
    // FIXME: TSignMessage::SetSpeed(spotsPerSecond), so that motion
    // follows the clock and not the frames; until then a spot a frame at
    // the interval that makes that speed when no frame is late.
    if (message.Speed > 0)
        sign.SetInterval(std::max(1, int(1000.0 / message.Speed + 0.5)));
    // FIXME: TSignMessage::SetBlink(periodMs) for message.Blink.
    // FIXME: TSignMessage::SetIcon(QImage) with the picture of
    // message.Icon from the board's picture folder.
    // FIXME: TSignMessage::SetAnimation(TDotAnimation::Load(path)) for
    // message.Animation, a GIF from the board's picture folder.
    return sign;
}

}
