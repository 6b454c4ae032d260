/*
 * Checks what a sign message is given before it is stored. The setters that begin with a small
 * letter warn about a value out of range and pass an acceptable one to the capitalised setter that
 * keeps it. Text and spans are held side by side: setting spans rewrites the text as all of theirs
 * joined, and a message without spans reports its text as one span.
 */
#include <panneau/signmessage.h>

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace Panneau;

namespace {

// The nearest of lowest to highest, told when it differs from `value`.
int Nearest(const char* property, int value, int lowest, int highest)
{
    const int nearest = std::clamp(value, lowest, highest);
    if (nearest != value)
        qWarning("TSignMessage::%s: %d is out of range; %d is taken instead", property, value, nearest);
    return nearest;
}

}

void TSignMessage::setValue(int value)
{
    // The range is settled while the value is still an int: 256 becomes 255, where the bare cast
    // to eight bits would make it 0.
    SetValue(std::uint8_t(Nearest("setValue", value, 1, 255)));
}

void TSignMessage::setPause(int value)
{
    SetPause(Nearest("setPause", value, 0, INT_MAX));
}

void TSignMessage::setInterval(int value)
{
    SetInterval(Nearest("setInterval", value, 1, INT_MAX));
}

void TSignMessage::setRepeat(int value)
{
    SetRepeat(Nearest("setRepeat", value, 1, INT_MAX));
}

QList<TTextSpan> TSignMessage::Spans() const
{
    if (FSpans.isEmpty())
        return { TTextSpan { FText, FValue, false } };
    return FSpans;
}

void TSignMessage::SetSpans(const QList<TTextSpan>& spans)
{
    FSpans = spans;
    FText.clear();
    for (TTextSpan& span : FSpans) {
        // A span without a value of its own lights the message's.
        if (span.Value == 0)
            span.Value = FValue;
        FText += span.Text;
    }
}

void TSignMessage::SetSpeed(double spotsPerSecond)
{
    // NaN, infinities and negative speeds leave the earlier speed standing, without a warning.
    if (std::isfinite(spotsPerSecond) && spotsPerSecond >= 0)
        FSpeed = spotsPerSecond;
}

const TDotAnimation& TSignMessage::Animation() const
{
    // The result is a reference, so messages without an animation share one empty object that
    // outlives the call.
    static const TDotAnimation none;
    return FAnimation ? *FAnimation : none;
}

void TSignMessage::SetAnimation(const TDotAnimation& animation)
{
    FAnimation = animation.IsEmpty() ? nullptr : std::make_shared<const TDotAnimation>(animation);
}

void TSignMessage::setSpans(const QList<TTextSpan>& spans)
{
    for (const TTextSpan& span : spans) {
        if (span.Value == 0)
            qWarning("TSignMessage::setSpans: a span of value 0 would not show; it takes the message's value %d", int(FValue));
    }
    SetSpans(spans);
}

void TSignMessage::setBlink(int periodMs)
{
    SetBlink(Nearest("setBlink", periodMs, 0, INT_MAX));
}

void TSignMessage::setSpeed(double spotsPerSecond)
{
    if (!std::isfinite(spotsPerSecond) || spotsPerSecond < 0) {
        qWarning("TSignMessage::setSpeed: %g spots per second is out of range; 0 (a spot a frame) is taken instead", spotsPerSecond);
        spotsPerSecond = 0;
    }
    SetSpeed(spotsPerSecond);
}
