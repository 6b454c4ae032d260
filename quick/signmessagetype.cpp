/*
 * Holds a sign message's settings for QML and builds the message to play from them.
 */
#include "signmessagetype.h"

#include "qmlfontfile.h"

#include <QPointer>

void TSignMessageType::setText(const QString& value)
{
    if (FText == value)
        return;
    FText = value;
    emit textChanged(FText);
}

void TSignMessageType::setFontSource(const QUrl& value)
{
    if (FFontSource == value)
        return;
    // Kept even when loading fails, so setting the same URL again does not retry.
    FFontSource = value;
    FFont = value.isEmpty() ? std::nullopt : LoadQmlFontFile(this, value, "fontSource");
    emit changed();
}

TSignMessage TSignMessageType::Message(const TDotFont& boardFont) const
{
    TSignMessage message = FMessage;
    message.SetFont(FFont ? *FFont : boardFont);
    message.SetText(FText);
    // The message may outlive this object; its text then reads as empty.
    message.SetTextSource([self = QPointer<const TSignMessageType>(this)] { return self ? self->text() : QString(); });
    return message;
}
