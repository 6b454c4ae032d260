/*
 * Numbers given to a message are brought into range as they are stored, with a warning, so what
 * reads them later need not check. Spans and plain text are two views of the same content: setting
 * spans rebuilds the text, and a message without spans presents its text as one.
 */
#include <panneau/signmessage.h>

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>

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
    // Clamping comes before the narrowing: 256 becomes 255, where a bare cast would wrap to 0,
    // which setSpans takes as no value.
    FValue = std::uint8_t(Nearest("setValue", value, 1, 255));
}

void TSignMessage::setPause(int value)
{
    FPause = Nearest("setPause", value, 0, INT_MAX);
}

void TSignMessage::setInterval(int value)
{
    // At least 1, since the player divides by the interval to count frames.
    FInterval = Nearest("setInterval", value, 1, INT_MAX);
}

void TSignMessage::setRepeat(int value)
{
    FRepeat = Nearest("setRepeat", value, 1, INT_MAX);
}

void TSignMessage::setBlink(int periodMs)
{
    FBlink = Nearest("setBlink", periodMs, 0, INT_MAX);
}

void TSignMessage::setSpeed(double spotsPerSecond)
{
    // NaN compares false with everything, so the sign test alone would let it through.
    if (!std::isfinite(spotsPerSecond) || spotsPerSecond < 0) {
        qWarning("TSignMessage::setSpeed: %g spots per second is out of range; 0 (a spot a frame) is taken instead", spotsPerSecond);
        spotsPerSecond = 0;
    }
    FSpeed = spotsPerSecond;
}

QList<TTextSpan> TSignMessage::spans() const
{
    if (FSpans.isEmpty())
        return { TTextSpan { FText, FValue, false } };
    return FSpans;
}

void TSignMessage::setSpans(const QList<TTextSpan>& spans)
{
    FSpans = spans;
    FText.clear();
    // The value is fixed here; a later setValue leaves these spans unchanged.
    for (TTextSpan& span : FSpans) {
        // A span without a value of its own lights the message's.
        if (span.value == 0)
            span.value = FValue;
        FText += span.text;
    }
}

const TDotAnimation& TSignMessage::animation() const
{
    // Static, so the returned reference outlives the call.
    static const TDotAnimation none;
    return FAnimation ? *FAnimation : none;
}

void TSignMessage::setAnimation(const TDotAnimation& animation)
{
    FAnimation = animation.isEmpty() ? nullptr : std::make_shared<const TDotAnimation>(animation);
}
