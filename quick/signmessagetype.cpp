#include "signmessagetype.h"

#include <QPointer>

void TSignMessageType::setText(const QString& value)
{
    if (FText == value)
        return;
    FText = value;
    emit textChanged(FText);
}

TSignMessage TSignMessageType::Message() const
{
    TSignMessage message = FMessage;
    message.SetText(FText);
    message.SetTextSource([self = QPointer<const TSignMessageType>(this)] { return self ? self->text() : QString(); });
    return message;
}
