#pragma once

#include <panneau/bytematrix.h>
#include <panneau/dotanimation.h>
#include <panneau/dotfont.h>
#include <panneau/signeffect.h>

#include <QImage>
#include <QList>
#include <QString>
#include <Qt>

#include <cstdint>
#include <functional>
#include <memory>

// One part of a message's line: its text lights the value `value` (so
// that the board's value colours give it its colour), and a span marked
// `blink` blinks alone while the message stands.
struct TTextSpan
{
    QString text;
    std::uint8_t value = 1;
    bool blink = false;

    friend bool operator==(const TTextSpan& a, const TTextSpan& b)
    {
        return a.text == b.text && a.value == b.value && a.blink == b.blink;
    }
    friend bool operator!=(const TTextSpan& a, const TTextSpan& b) { return !(a == b); }
};

// One message of a sign's playlist, a value: what it shows (a text in a
// dot font, or a ready matrix), how it comes in, stands and leaves, and
// how often. A text source, when set, gives the text instead: the sign
// reads it at each showing and again each second while the message
// stands, which makes clocks and counters.
class TSignMessage
{
public:
    // What the message shows, and what a sign tells as its text
    // (TSign::currentText). With a matrix set, the text only describes it.
    // A value out of range given to a setter below takes the nearest valid
    // one, with a warning.
    QString text() const { return FText; }
    // One span of the message's value.
    void setText(const QString& value)
    {
        FText = value;
        FSpans.clear();
    }
    // The line as parts that light different values, laid out as one text
    // (one reading order for the whole line, in the message's font). text()
    // is then their texts together. A message set by setText has one span
    // of its text and value; a span of value 0 has none of its own and
    // takes the message's.
    QList<TTextSpan> spans() const;
    void setSpans(const QList<TTextSpan>& spans);
    bool hasOwnSpans() const { return !FSpans.isEmpty(); }
    using TTextSource = std::function<QString()>;
    const TTextSource& textSource() const { return FTextSource; }
    void setTextSource(TTextSource source) { FTextSource = std::move(source); }
    // A picture shown as it is, instead of the text; an empty one (the
    // default) shows the text.
    const TByteMatrix& matrix() const { return FMatrix; }
    void setMatrix(TByteMatrix matrix) { FMatrix = std::move(matrix); }
    // The standard font unless set.
    const TDotFont& font() const { return FFont ? *FFont : TDotFont::standard(); }
    void setFont(const TDotFont& font) { FFont = std::make_shared<const TDotFont>(font); }
    // The byte that the text's lit dots get, 1 to 255, so that the board's
    // value colours give the message its colour.
    int value() const { return FValue; }
    void setValue(int value);
    // The whole message blinks while it stands, on for half the period and
    // off for the other half; 0 (the default) is steady. A span marked
    // blink blinks alone instead, at this period or, with none set, at
    // DefaultBlinkMs. Not negative. With motion reduced, blinking text
    // stands steady.
    static constexpr int DefaultBlinkMs = 1000;
    int blink() const { return FBlink; }
    void setBlink(int periodMs);
    // Spots per second of every motion that is measured in spots (the
    // scroll entries and exits, and the run through a text wider than its
    // zone): they follow the clock, not the frames, so a late frame
    // catches up and the text keeps its speed whatever the interval. The
    // other effects keep their frames, and the pause its milliseconds.
    // 0 (the default) moves a spot a frame; a negative or non-finite speed
    // is taken as 0, with a warning.
    double speed() const { return FSpeed; }
    void setSpeed(double spotsPerSecond);
    // A picture that stands at the start of the zone in the line's reading
    // direction (the right end of a right-to-left line), a blank column
    // from the text, while the text beside it comes, runs and goes. Its
    // pixels become the spots of the board's nearest value colour, as
    // ImageToMatrix picks them. A null image (the default) is none.
    const QImage& icon() const { return FIcon; }
    void setIcon(const QImage& image) { FIcon = image; }
    // An animation shown instead of the text, placed as a text is, each
    // frame for its own delay, between the entry and the exit: it plays
    // for the message's pause, looping, and once through at least. With
    // motion reduced its first frame stands for as long.
    const TDotAnimation& animation() const;
    void setAnimation(const TDotAnimation& animation);
    bool hasAnimation() const { return FAnimation && !FAnimation->isEmpty(); }

    // Where a text narrower (lower) than its zone stands: left, centred or
    // right, and top, centred or bottom. Default: left, centred.
    Qt::Alignment alignment() const { return FAlignment; }
    void setAlignment(Qt::Alignment value) { FAlignment = value; }
    TSignEffect::Effect entry() const { return FEntry; }
    void setEntry(TSignEffect::Effect value) { FEntry = value; }
    TSignEffect::Effect exit() const { return FExit; }
    void setExit(TSignEffect::Effect value) { FExit = value; }
    // How long the message stands between its entry (or its run through)
    // and its exit, in ms; not negative.
    int pause() const { return FPause; }
    void setPause(int value);
    // Milliseconds between two frames; at least 1.
    int interval() const { return FInterval; }
    void setInterval(int value);
    // How many times the message shows in a row before the next one; at
    // least 1.
    int repeat() const { return FRepeat; }
    void setRepeat(int value);

private:
    QString FText;
    QList<TTextSpan> FSpans;
    TTextSource FTextSource;
    TByteMatrix FMatrix;
    // Shared: fonts are large and messages are copied into playlists.
    std::shared_ptr<const TDotFont> FFont;
    std::uint8_t FValue { 1 };
    Qt::Alignment FAlignment { Qt::AlignLeft | Qt::AlignVCenter };
    TSignEffect::Effect FEntry { TSignEffect::ScrollLeft };
    TSignEffect::Effect FExit { TSignEffect::ScrollLeft };
    int FPause { 1000 };
    int FInterval { 50 };
    int FRepeat { 1 };
    int FBlink { 0 };
    double FSpeed { 0 };
    QImage FIcon;
    // Shared, as fonts are: an animation's frames are many.
    std::shared_ptr<const TDotAnimation> FAnimation;
};
