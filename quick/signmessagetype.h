#pragma once

#include <panneau/signmessage.h>

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One message of a SignZone in QML, with the effects as its own
// enumeration (SignMessage.ScrollLeft). A binding on `text` is read as
// the sign reads a text source: at each showing and each second while the
// message stands, which makes clocks. A message without a font file of its
// own is written in its board's font.
class TSignMessageType : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SignMessage)
    QML_EXTENDED_NAMESPACE(TSignEffect)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int entry READ entry WRITE setEntry NOTIFY changed)
    Q_PROPERTY(int exit READ exit WRITE setExit NOTIFY changed)
    Q_PROPERTY(int pause READ pause WRITE setPause NOTIFY changed)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY changed)
    Q_PROPERTY(int repeat READ repeat WRITE setRepeat NOTIFY changed)
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment NOTIFY changed)
    Q_PROPERTY(QUrl fontSource READ fontSource WRITE setFontSource NOTIFY changed)

public:
    using QObject::QObject;

    // The message as the sign plays it, its text read from this object;
    // `boardFont` unless the message has a font file of its own.
    TSignMessage Message(const TDotFont& boardFont) const;

    QString text() const { return FText; }
    void setText(const QString& value);
    int entry() const { return FMessage.Entry(); }
    void setEntry(int value) { Set(FMessage.Entry(), Effect(value), &TSignMessage::SetEntry, IsEffect(value)); }
    int exit() const { return FMessage.Exit(); }
    void setExit(int value) { Set(FMessage.Exit(), Effect(value), &TSignMessage::SetExit, IsEffect(value)); }
    int pause() const { return FMessage.Pause(); }
    void setPause(int value) { Set(FMessage.Pause(), value, &TSignMessage::SetPause, value >= 0); }
    int interval() const { return FMessage.Interval(); }
    void setInterval(int value) { Set(FMessage.Interval(), value, &TSignMessage::SetInterval, value >= 1); }
    int repeat() const { return FMessage.Repeat(); }
    void setRepeat(int value) { Set(FMessage.Repeat(), value, &TSignMessage::SetRepeat, value >= 1); }
    int value() const { return FMessage.Value(); }
    void setValue(int value) { Set(int(FMessage.Value()), value, &TSignMessage::SetValue, value >= 1 && value <= 255); }
    Qt::Alignment alignment() const { return FMessage.Alignment(); }
    void setAlignment(Qt::Alignment value) { Set(FMessage.Alignment(), value, &TSignMessage::SetAlignment, true); }
    // A font file, relative to the QML file that sets it; empty, or a file
    // that cannot be read (with a warning): the board's font.
    QUrl fontSource() const { return FFontSource; }
    void setFontSource(const QUrl& value);

signals:
    void textChanged(const QString& text);
    // Anything but the text changed: the zone plays its messages anew.
    void changed();

private:
    static bool IsEffect(int value) { return value >= 0 && value < TSignEffect::Count; }
    // Only the effects that exist are made from a number.
    static TSignEffect::Kind Effect(int value) { return IsEffect(value) ? TSignEffect::Kind(value) : TSignEffect::Print; }
    template <class Value, class Arg, class Setter>
    void Set(Value current, Arg value, Setter setter, bool valid)
    {
        if (!valid || current == Value(value))
            return;
        (FMessage.*setter)(decltype(current)(value));
        emit changed();
    }

    TSignMessage FMessage;
    QString FText;
    QUrl FFontSource;
    std::optional<TDotFont> FFont;
};
