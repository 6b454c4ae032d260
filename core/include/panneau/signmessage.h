#pragma once

#include <panneau/bytematrix.h>
#include <panneau/dotfont.h>
#include <panneau/signeffect.h>

#include <QString>
#include <Qt>

#include <cstdint>
#include <functional>
#include <memory>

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
    void SetText(const QString& value) { FText = value; }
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
    // ---- end of the message in Qt's spelling ---------------------------

private:
    QString FText;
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
};
