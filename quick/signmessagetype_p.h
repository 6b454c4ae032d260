#pragma once

#include <panneau/signmessage.h>

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <climits>
#include <optional>

// One message of a SignZone in QML, with the effects as its own
// enumeration (SignMessage.Effect: SignMessage.ScrollLeft...). A binding on
// `text` is read as the sign reads a text source: at each showing and each
// second while the message stands, which makes clocks. A message without a
// font file of its own is written in its board's font.
class TSignMessageType : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SignMessage)
    QML_EXTENDED_NAMESPACE(TSignEffect)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(TSignEffect::Effect entry READ entry WRITE setEntry NOTIFY changed)
    Q_PROPERTY(TSignEffect::Effect exit READ exit WRITE setExit NOTIFY changed)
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
    // A value that the message would ignore (a number that is no effect,
    // such as a direction, DotMatrix.ScrollLeft; a pause below 0...) is
    // refused with a warning that names the property.
    TSignEffect::Effect entry() const { return FMessage.Entry(); }
    void setEntry(TSignEffect::Effect value);
    TSignEffect::Effect exit() const { return FMessage.Exit(); }
    void setExit(TSignEffect::Effect value);
    int pause() const { return FMessage.Pause(); }
    void setPause(int value);
    int interval() const { return FMessage.Interval(); }
    void setInterval(int value);
    int repeat() const { return FMessage.Repeat(); }
    void setRepeat(int value);
    int value() const { return FMessage.Value(); }
    void setValue(int value);
    Qt::Alignment alignment() const { return FMessage.Alignment(); }
    void setAlignment(Qt::Alignment value);
    // A font file, relative to the QML file that sets it; empty, or a file
    // that cannot be read (with a warning): the board's font.
    QUrl fontSource() const { return FFontSource; }
    void setFontSource(const QUrl& value);

    // "SignMessage(0x...)", as QML names the type, for console.log.
    Q_INVOKABLE QString toString() const;

signals:
    void textChanged(const QString& text);
    // Anything but the text changed: the zone plays its messages anew.
    void changed();

private:
    bool IsEffect(TSignEffect::Effect value, const char* property) const;
    bool InRange(int value, const char* property, int least, int most = INT_MAX) const;

    TSignMessage FMessage;
    QString FText;
    QUrl FFontSource;
    std::optional<TDotFont> FFont;
};
