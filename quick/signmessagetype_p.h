#pragma once

#include <panneau/signmessage.h>

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <climits>
#include <optional>

// One message of a SignZone in QML, with the effects as its own
// enumeration (SignMessage.Effect: SignMessage.ScrollLeft...). A binding on
// `text` is read as the sign reads a text source: at each showing and each
// second while the message stands, which makes clocks. A message without a
// font file of its own is written in its board's font. Spans, when set,
// are the line instead of `text`.
//
// The pictures are `iconSource` and `animationSource`, as the font is
// `fontSource`: URLs relative to the QML file, named as Qt Quick names
// what it reads from a file (Image.source), since Qt Quick Controls' `icon`
// is a group (icon.source, icon.name) that a QML reader would expect here.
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
    Q_PROPERTY(QVariantList spans READ spans WRITE setSpans NOTIFY changed)
    Q_PROPERTY(int blink READ blink WRITE setBlink NOTIFY changed)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY changed)
    Q_PROPERTY(QUrl iconSource READ iconSource WRITE setIconSource NOTIFY changed)
    Q_PROPERTY(QUrl animationSource READ animationSource WRITE setAnimationSource NOTIFY changed)

public:
    using QObject::QObject;

    // The message as the sign plays it, its text read from this object;
    // `boardFont` unless the message has a font file of its own. Its
    // animation is read against `palette`, the board's colours by value
    // (TPanelState::ValuePalette), and kept until the file or the palette
    // changes.
    TSignMessage Message(const TDotFont& boardFont, const QList<QColor>& palette) const;
    bool HasAnimation() const { return !FAnimationSource.isEmpty(); }

    QString text() const { return FText; }
    void setText(const QString& value);
    // A value that the message would ignore (a number that is no effect,
    // such as a direction, DotMatrix.ScrollLeft; a pause below 0...) is
    // refused with a warning that names the property.
    TSignEffect::Effect entry() const { return FMessage.entry(); }
    void setEntry(TSignEffect::Effect value);
    TSignEffect::Effect exit() const { return FMessage.exit(); }
    void setExit(TSignEffect::Effect value);
    int pause() const { return FMessage.pause(); }
    void setPause(int value);
    int interval() const { return FMessage.interval(); }
    void setInterval(int value);
    int repeat() const { return FMessage.repeat(); }
    void setRepeat(int value);
    int value() const { return FMessage.value(); }
    void setValue(int value);
    Qt::Alignment alignment() const { return FMessage.alignment(); }
    void setAlignment(Qt::Alignment value);
    // A font file, relative to the QML file that sets it; empty, or a file
    // that cannot be read (with a warning): the board's font.
    QUrl fontSource() const { return FFontSource; }
    void setFontSource(const QUrl& value);
    // The line as parts of their own value, each a {text, value, blink}
    // object (value and blink may be left out: the message's value,
    // steady); an entry that is not such an object refuses the whole list
    // with a warning. Read back with every value filled in. An empty list:
    // the line is `text`.
    QVariantList spans() const;
    void setSpans(const QVariantList& value);
    int blink() const { return FMessage.blink(); }
    void setBlink(int periodMs);
    double speed() const { return FMessage.speed(); }
    void setSpeed(double spotsPerSecond);
    // A picture (any format Qt reads) that stands at the zone's start, read
    // when set; one that cannot be read warns and the message shows
    // without it.
    QUrl iconSource() const { return FIconSource; }
    void setIconSource(const QUrl& value);
    // A GIF shown instead of the text, read when the sign takes the
    // message, against the board's colours; one that cannot be read warns
    // and the message shows its text.
    QUrl animationSource() const { return FAnimationSource; }
    void setAnimationSource(const QUrl& value);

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
    // A span's Value 0 lights the message's value, whatever it is then.
    QList<TTextSpan> FSpans;
    QUrl FIconSource;
    QImage FIcon;
    QUrl FAnimationSource;
    QString FAnimationFile;
    // The animation as last read, and the palette it was read against.
    mutable std::optional<QList<QColor>> FAnimationPalette;
    mutable TDotAnimation FAnimation;
};
