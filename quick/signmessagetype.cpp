/*
 * Holds the values of one sign message as QML sets them and builds a TSignMessage from them on
 * request. The numeric and effect setters check their value, skip one that changes nothing, write
 * it into FMessage and emit changed(); a refused value leaves the old one in place. Text, spans,
 * font, icon and animation have fields of their own, which Message() lays over a copy of FMessage.
 * Animation frames load only there, since they depend on the palette the caller passes.
 */
#include "signmessagetype_p.h"

#include "qmlfontfile_p.h"

#include "qmlnames_p.h"

#include <panneau/scrolldirection.h>

#include <QImageReader>
#include <QMetaEnum>
#include <QPointer>
#include <QQmlInfo>
#include <QVariantMap>

#include <cmath>

using namespace Panneau;

void TSignMessageType::setText(const QString& value)
{
    if (FText == value)
        return;
    FText = value;
    // A message that Message() made without spans fetches the current text through its source, so
    // a new text has its own signal instead of changed().
    emit textChanged(FText);
}

bool TSignMessageType::IsEffect(TSignEffect::Effect value, const char* property) const
{
    if (TSignEffect::isEffect(int(value)))
        return true;
    // Both are numbers in QML: a direction where an effect is due would
    // otherwise play as some other effect, or as none.
    const QMetaEnum directions = QMetaEnum::fromType<Panneau::ScrollDirection>();
    // valueToKey() gives null for a number that names no direction, which leaves the general
    // warning.
    if (const char* direction = directions.valueToKey(int(value)))
        qmlWarning(this) << property << ": DotMatrix." << direction << " is a direction, not an effect; "
                         << "the effect is SignMessage." << direction;
    else
        qmlWarning(this) << property << ": " << int(value) << " is no effect (SignMessage.Print ... SignMessage.GrowDown)";
    return false;
}

bool TSignMessageType::InRange(int value, const char* property, int least, int most) const
{
    if (value >= least && value <= most)
        return true;
    if (most == INT_MAX)
        qmlWarning(this) << property << ": " << value << " is refused, it must be " << least << " or more";
    else
        qmlWarning(this) << property << ": " << value << " is refused, it must be " << least << " to " << most;
    return false;
}

void TSignMessageType::setEntry(TSignEffect::Effect value)
{
    if (!IsEffect(value, "entry") || value == entry())
        return;
    FMessage.setEntry(value);
    emit changed();
}

void TSignMessageType::setExit(TSignEffect::Effect value)
{
    if (!IsEffect(value, "exit") || value == exit())
        return;
    FMessage.setExit(value);
    emit changed();
}

void TSignMessageType::setPause(int value)
{
    if (!InRange(value, "pause", 0) || value == pause())
        return;
    FMessage.setPause(value);
    emit changed();
}

void TSignMessageType::setInterval(int value)
{
    if (!InRange(value, "interval", 1) || value == interval())
        return;
    FMessage.setInterval(value);
    emit changed();
}

void TSignMessageType::setRepeat(int value)
{
    if (!InRange(value, "repeat", 1) || value == repeat())
        return;
    FMessage.setRepeat(value);
    emit changed();
}

void TSignMessageType::setValue(int value)
{
    // 0 is refused here as in a span from QML: inside FSpans it marks a span that takes this
    // value.
    if (!InRange(value, "value", 1, 255) || value == this->value())
        return;
    FMessage.setValue(value);
    emit changed();
}

void TSignMessageType::setAlignment(Qt::Alignment value)
{
    if (value == alignment())
        return;
    FMessage.setAlignment(value);
    emit changed();
}

QString TSignMessageType::toString() const
{
    return QmlObjectName(this, "SignMessage");
}

void TSignMessageType::setFontSource(const QUrl& value)
{
    if (FFontSource == value)
        return;
    FFontSource = value;
    // A failed load leaves FFont empty, as an empty URL does, and Message() then uses the board's
    // font. The URL is kept all the same, so setting it again does not retry the file.
    FFont = value.isEmpty() ? std::nullopt : LoadQmlFontFile(this, value, "fontSource");
    emit changed();
}

QVariantList TSignMessageType::spans() const
{
    QVariantList list;
    for (const TTextSpan& span : FSpans) {
        // A span stored with 0 reports the message's value: with value() at 3 it reads as 3.
        // Assigning the list back stores that 3, and the span no longer follows value().
        list.append(QVariantMap { { QStringLiteral("text"), span.text },
                                  { QStringLiteral("value"), span.value == 0 ? value() : int(span.value) },
                                  { QStringLiteral("blink"), span.blink } });
    }
    return list;
}

namespace {

// The span that `entry` of a QML list stands for, or why it is none.
std::optional<TTextSpan> ReadSpan(const QVariant& entry, QString& error)
{
    if (entry.typeId() != QMetaType::QVariantMap) {
        error = QStringLiteral("is not an object {text, value, blink}");
        return std::nullopt;
    }
    const QVariantMap fields = entry.toMap();
    // The defaults for fields the entry leaves out; text alone is required, though it may be an
    // empty string.
    TTextSpan span { QString(), 0, false };
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QVariant& field = it.value();
        if (it.key() == QLatin1String("text")) {
            if (field.typeId() != QMetaType::QString) {
                error = QStringLiteral("text must be a string");
                return std::nullopt;
            }
            span.text = field.toString();
        } else if (it.key() == QLatin1String("value")) {
            bool number = false;
            const double value = field.toDouble(&number);
            // QML numbers are doubles: 2.5 or "2" is no value.
            if (field.typeId() == QMetaType::QString || field.typeId() == QMetaType::Bool || !number
                || value != std::floor(value) || value < 1 || value > 255) {
                error = QStringLiteral("value must be a whole number from 1 to 255");
                return std::nullopt;
            }
            span.value = std::uint8_t(value);
        } else if (it.key() == QLatin1String("blink")) {
            if (field.typeId() != QMetaType::Bool) {
                error = QStringLiteral("blink must be true or false");
                return std::nullopt;
            }
            span.blink = field.toBool();
        } else {
            error = QStringLiteral("has \"%1\", which is none of text, value, blink").arg(it.key());
            return std::nullopt;
        }
    }
    if (!fields.contains(QStringLiteral("text"))) {
        error = QStringLiteral("has no text");
        return std::nullopt;
    }
    return span;
}

}

void TSignMessageType::setSpans(const QVariantList& value)
{
    // Collected apart from FSpans, so that one bad entry refuses the whole list. Entries count
    // from 0: a bad second one is reported as entry 1.
    QList<TTextSpan> spans;
    for (qsizetype i = 0; i < value.size(); ++i) {
        QString error;
        const std::optional<TTextSpan> span = ReadSpan(value[i], error);
        if (!span) {
            qmlWarning(this) << "spans: entry " << i << " " << error << "; the spans are left as they were";
            return;
        }
        spans.append(*span);
    }
    if (spans == FSpans)
        return;
    FSpans = spans;
    emit changed();
}

void TSignMessageType::setBlink(int periodMs)
{
    if (!InRange(periodMs, "blink", 0) || periodMs == blink())
        return;
    FMessage.setBlink(periodMs);
    emit changed();
}

void TSignMessageType::setSpeed(double spotsPerSecond)
{
    // NaN needs the isfinite() test, as it would pass the comparison with 0.
    if (!std::isfinite(spotsPerSecond) || spotsPerSecond < 0) {
        qmlWarning(this) << "speed: " << spotsPerSecond << " is refused, it must be 0 (a spot a frame) or more spots per second";
        return;
    }
    if (spotsPerSecond == speed())
        return;
    FMessage.setSpeed(spotsPerSecond);
    emit changed();
}

void TSignMessageType::setIconSource(const QUrl& value)
{
    if (FIconSource == value)
        return;
    FIconSource = value;
    // Dropped before the read, so that an empty URL or one that names no file does not keep the
    // previous picture.
    FIcon = QImage();
    if (!value.isEmpty()) {
        const QString file = QmlSourceFile(this, value);
        QImageReader reader(file);
        if (file.isEmpty())
            qmlWarning(this) << "iconSource: " << value.toString() << " is not a local file or a resource";
        else if (!reader.read(&FIcon))
            qmlWarning(this) << "iconSource: " << file << ": " << reader.errorString();
    }
    emit changed();
}

void TSignMessageType::setAnimationSource(const QUrl& value)
{
    if (FAnimationSource == value)
        return;
    FAnimationSource = value;
    FAnimationFile = value.isEmpty() ? QString() : QmlSourceFile(this, value);
    if (!value.isEmpty() && FAnimationFile.isEmpty())
        qmlWarning(this) << "animationSource: " << value.toString() << " is not a local file or a resource";
    // Without a remembered palette the next Message() loads the new file, even for the same
    // palette as before.
    FAnimationPalette.reset();
    FAnimation = TDotAnimation();
    emit changed();
}

TSignMessage TSignMessageType::Message(const TDotFont& boardFont, const QList<QColor>& palette) const
{
    TSignMessage message = FMessage;
    message.setFont(FFont ? *FFont : boardFont);
    if (FSpans.isEmpty()) {
        message.setText(FText);
        // The message may outlive this object; the guarded pointer then makes its text empty
        // instead of reading a deleted object.
        message.setTextSource([self = QPointer<const TSignMessageType>(this)] { return self ? self->text() : QString(); });
    } else {
        message.setSpans(FSpans);
    }
    message.setIcon(FIcon);
    if (!FAnimationFile.isEmpty() && !palette.isEmpty()) {
        // Read once per palette: the sign takes its messages anew at each
        // change of any of them, and a GIF's frames are many.
        if (FAnimationPalette != palette) {
            // Remembered before the load, so a file that fails is neither read nor warned about
            // again until the palette or the source changes. Only one palette is kept: calls with
            // palettes A, B and A load three times.
            FAnimationPalette = palette;
            FAnimation = TDotAnimation::load(FAnimationFile, palette);
            if (!FAnimation.isValid())
                qmlWarning(this) << "animationSource: " << FAnimation.errorString();
        }
        message.setAnimation(FAnimation);
    }
    return message;
}
