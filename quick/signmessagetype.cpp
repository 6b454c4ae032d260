#include "signmessagetype_p.h"

#include "qmlfontfile_p.h"

#include "qmlnames_p.h"

#include <panneau/scrolldirection.h>

#include <QMetaEnum>
#include <QPointer>
#include <QQmlInfo>

void TSignMessageType::setText(const QString& value)
{
    if (FText == value)
        return;
    FText = value;
    emit textChanged(FText);
}

bool TSignMessageType::IsEffect(TSignEffect::Effect value, const char* property) const
{
    if (TSignEffect::IsEffect(int(value)))
        return true;
    // Both are numbers in QML: a direction where an effect is due would
    // otherwise play as some other effect, or as none.
    const QMetaEnum directions = QMetaEnum::fromType<Panneau::ScrollDirection>();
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
    FMessage.SetEntry(value);
    emit changed();
}

void TSignMessageType::setExit(TSignEffect::Effect value)
{
    if (!IsEffect(value, "exit") || value == exit())
        return;
    FMessage.SetExit(value);
    emit changed();
}

void TSignMessageType::setPause(int value)
{
    if (!InRange(value, "pause", 0) || value == pause())
        return;
    FMessage.SetPause(value);
    emit changed();
}

void TSignMessageType::setInterval(int value)
{
    if (!InRange(value, "interval", 1) || value == interval())
        return;
    FMessage.SetInterval(value);
    emit changed();
}

void TSignMessageType::setRepeat(int value)
{
    if (!InRange(value, "repeat", 1) || value == repeat())
        return;
    FMessage.SetRepeat(value);
    emit changed();
}

void TSignMessageType::setValue(int value)
{
    if (!InRange(value, "value", 1, 255) || value == this->value())
        return;
    FMessage.SetValue(std::uint8_t(value));
    emit changed();
}

void TSignMessageType::setAlignment(Qt::Alignment value)
{
    if (value == alignment())
        return;
    FMessage.SetAlignment(value);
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
    FFont = value.isEmpty() ? std::nullopt : LoadQmlFontFile(this, value, "fontSource");
    emit changed();
}

TSignMessage TSignMessageType::Message(const TDotFont& boardFont) const
{
    TSignMessage message = FMessage;
    message.SetFont(FFont ? *FFont : boardFont);
    message.SetText(FText);
    message.SetTextSource([self = QPointer<const TSignMessageType>(this)] { return self ? self->text() : QString(); });
    return message;
}
