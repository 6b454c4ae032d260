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

// One part of a message's line: its text lights the value `Value` (so
// that the board's value colours give it its colour), and a span marked
// `Blink` blinks alone while the message stands.
struct TTextSpan
{
    QString Text;
    std::uint8_t Value = 1;
    bool Blink = false;

    friend bool operator==(const TTextSpan& a, const TTextSpan& b)
    {
        return a.Text == b.Text && a.Value == b.Value && a.Blink == b.Blink;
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
    // (TSign::CurrentText). With a matrix set, the text only describes it.
    QString Text() const { return FText; }
    // One span of the message's value.
    void SetText(const QString& value)
    {
        FText = value;
        FSpans.clear();
    }
    // The line as parts that light different values, laid out as one text
    // (one reading order for the whole line, in the message's font). Text()
    // is then their texts together. A message set by SetText has one span
    // of its text and value.
    QList<TTextSpan> Spans() const;
    void SetSpans(const QList<TTextSpan>& spans);
    bool HasOwnSpans() const { return !FSpans.isEmpty(); }
    using TTextSource = std::function<QString()>;
    const TTextSource& TextSource() const { return FTextSource; }
    void SetTextSource(TTextSource source) { FTextSource = std::move(source); }
    // A picture shown as it is, instead of the text; an empty one (the
    // default) shows the text.
    const TByteMatrix& Matrix() const { return FMatrix; }
    void SetMatrix(TByteMatrix matrix) { FMatrix = std::move(matrix); }
    // The standard font unless set.
    const TDotFont& Font() const { return FFont ? *FFont : TDotFont::Standard(); }
    void SetFont(const TDotFont& font) { FFont = std::make_shared<const TDotFont>(font); }
    // The byte that the text's lit dots get, 1 to 255 (0 is ignored), so
    // that the board's value colours give the message its colour.
    std::uint8_t Value() const { return FValue; }
    void SetValue(std::uint8_t value)
    {
        if (value != 0)
            FValue = value;
    }
    // The whole message blinks while it stands, on for half the period and
    // off for the other half; 0 (the default) is steady. A span marked
    // Blink blinks alone instead, at this period or, with none set, at
    // DefaultBlinkMs. Negative values are ignored. With motion reduced,
    // blinking text stands steady.
    static constexpr int DefaultBlinkMs = 1000;
    int Blink() const { return FBlink; }
    void SetBlink(int periodMs)
    {
        if (periodMs >= 0)
            FBlink = periodMs;
    }
    // Spots per second of every motion that is measured in spots (the
    // scroll entries and exits, and the run through a text wider than its
    // zone): they follow the clock, not the frames, so a late frame
    // catches up and the text keeps its speed whatever the interval. The
    // other effects keep their frames, and the pause its milliseconds.
    // 0 (the default) moves a spot a frame. Negative and non-finite values
    // are ignored.
    double Speed() const { return FSpeed; }
    void SetSpeed(double spotsPerSecond);
    // A picture that stands at the start of the zone in the line's reading
    // direction (the right end of a right-to-left line), a blank column
    // from the text, while the text beside it comes, runs and goes. Its
    // pixels become the spots of the board's nearest value colour, as
    // ImageToMatrix picks them. A null image (the default) is none.
    const QImage& Icon() const { return FIcon; }
    void SetIcon(const QImage& image) { FIcon = image; }
    // An animation shown instead of the text, placed as a text is, each
    // frame for its own delay: once through at each showing, between the
    // entry and the exit (its stand lasts the animation, not the pause).
    // With motion reduced its first frame stands for its duration.
    const TDotAnimation& Animation() const;
    void SetAnimation(const TDotAnimation& animation);
    bool HasAnimation() const { return FAnimation && !FAnimation->IsEmpty(); }

    // Where a text narrower (lower) than its zone stands: left, centred or
    // right, and top, centred or bottom. Default: left, centred.
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment value) { FAlignment = value; }
    TSignEffect::Kind Entry() const { return FEntry; }
    void SetEntry(TSignEffect::Kind value) { FEntry = value; }
    TSignEffect::Kind Exit() const { return FExit; }
    void SetExit(TSignEffect::Kind value) { FExit = value; }
    // How long the message stands between its entry (or its run through)
    // and its exit, in ms; negative values are ignored.
    int Pause() const { return FPause; }
    void SetPause(int value)
    {
        if (value >= 0)
            FPause = value;
    }
    // Milliseconds between two frames; values below 1 are ignored.
    int Interval() const { return FInterval; }
    void SetInterval(int value)
    {
        if (value >= 1)
            FInterval = value;
    }
    // How many times the message shows in a row before the next one;
    // values below 1 are ignored.
    int Repeat() const { return FRepeat; }
    void SetRepeat(int value)
    {
        if (value >= 1)
            FRepeat = value;
    }

    // ---- The message in Qt's spelling ----------------------------------
    // A value out of range takes the nearest valid one, with a warning.
    QString text() const { return Text(); }
    void setText(const QString& value) { SetText(value); }
    QList<TTextSpan> spans() const { return Spans(); }
    void setSpans(const QList<TTextSpan>& spans);
    void setTextSource(TTextSource source) { SetTextSource(std::move(source)); }
    void setMatrix(TByteMatrix matrix) { SetMatrix(std::move(matrix)); }
    void setFont(const TDotFont& font) { SetFont(font); }
    int value() const { return Value(); }
    void setValue(int value);
    Qt::Alignment alignment() const { return Alignment(); }
    void setAlignment(Qt::Alignment value) { SetAlignment(value); }
    TSignEffect::Kind entry() const { return Entry(); }
    void setEntry(TSignEffect::Kind value) { SetEntry(value); }
    TSignEffect::Kind exit() const { return Exit(); }
    void setExit(TSignEffect::Kind value) { SetExit(value); }
    int pause() const { return Pause(); }
    void setPause(int value);
    int interval() const { return Interval(); }
    void setInterval(int value);
    int repeat() const { return Repeat(); }
    void setRepeat(int value);
    int blink() const { return Blink(); }
    void setBlink(int periodMs);
    double speed() const { return Speed(); }
    void setSpeed(double spotsPerSecond);
    QImage icon() const { return Icon(); }
    void setIcon(const QImage& image) { SetIcon(image); }
    const TDotAnimation& animation() const { return Animation(); }
    void setAnimation(const TDotAnimation& animation) { SetAnimation(animation); }
    // ---- end of the message in Qt's spelling ---------------------------

private:
    QString FText;
    QList<TTextSpan> FSpans;
    TTextSource FTextSource;
    TByteMatrix FMatrix;
    // Shared: fonts are large and messages are copied into playlists.
    std::shared_ptr<const TDotFont> FFont;
    std::uint8_t FValue { 1 };
    Qt::Alignment FAlignment { Qt::AlignLeft | Qt::AlignVCenter };
    TSignEffect::Kind FEntry { TSignEffect::ScrollLeft };
    TSignEffect::Kind FExit { TSignEffect::ScrollLeft };
    int FPause { 1000 };
    int FInterval { 50 };
    int FRepeat { 1 };
    int FBlink { 0 };
    double FSpeed { 0 };
    QImage FIcon;
    // Shared, as fonts are: an animation's frames are many.
    std::shared_ptr<const TDotAnimation> FAnimation;
};
