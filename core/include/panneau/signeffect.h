#pragma once

#include <panneau/bytematrix.h>

#include <QObject>
#include <QRect>

#include <cstdint>

// How a sign's message comes onto its zone and how it leaves. Each effect
// is one small function that draws frame k of n of a zone (SignEffects
// below), so that any frame can be drawn, and tested, on its own.
//
// The names say which way things move. Entering, ScrollLeft moves the text
// in from the right edge towards the left; leaving, it moves the text out
// over the left edge. A leaving effect is the entering one of the other
// way played backwards, so every effect works both ways:
//   Print         appears (or goes) at once
//   ScrollLeft, ScrollRight, ScrollUp, ScrollDown
//                 moves in (out) towards that side, a spot per frame
//   WipeLeft, WipeRight
//                 an edge that moves towards that side uncovers (covers)
//                 the text a column per frame
//   Opening       uncovers from the centre outwards (leaving: a hole that
//                 opens from the centre)
//   Closing       uncovers from both edges towards the centre (leaving:
//                 the blank closes in to the centre)
//   Blinds        slats of four columns that open a column per frame
//   Dissolve      spots one by one, in an order set by the sign's seed
//   Slice         columns fly in from the right edge one after another,
//                 the leftmost first (leaving: they fly back out)
//   GrowUp, GrowDown
//                 rows from the bottom upwards (from the top downwards)
//
// The effects are numbered from 16 up, apart from the directions
// (Panneau::ScrollDirection, 0 to 3) whose names they share: QML and Python
// pass both as plain numbers, and a direction given where an effect is due
// is then told apart and refused. In C++ the type is scoped, so neither
// converts to the other, nor to a number.
class TSignEffect
{
    Q_GADGET
public:
    enum class Effect : int {
        Print = 16,
        ScrollLeft,
        ScrollRight,
        ScrollUp,
        ScrollDown,
        WipeLeft,
        WipeRight,
        Opening,
        Closing,
        Blinds,
        Dissolve,
        Slice,
        GrowUp,
        GrowDown,
    };
    Q_ENUM(Effect)
    // TSignEffect::Opening: an effect spelt without the enumeration's own
    // scope.
    static constexpr Effect Print = Effect::Print;
    static constexpr Effect ScrollLeft = Effect::ScrollLeft;
    static constexpr Effect ScrollRight = Effect::ScrollRight;
    static constexpr Effect ScrollUp = Effect::ScrollUp;
    static constexpr Effect ScrollDown = Effect::ScrollDown;
    static constexpr Effect WipeLeft = Effect::WipeLeft;
    static constexpr Effect WipeRight = Effect::WipeRight;
    static constexpr Effect Opening = Effect::Opening;
    static constexpr Effect Closing = Effect::Closing;
    static constexpr Effect Blinds = Effect::Blinds;
    static constexpr Effect Dissolve = Effect::Dissolve;
    static constexpr Effect Slice = Effect::Slice;
    static constexpr Effect GrowUp = Effect::GrowUp;
    static constexpr Effect GrowDown = Effect::GrowDown;

    static constexpr int count = int(Effect::GrowDown) - int(Effect::Print) + 1;
    // The effects in order, at(0) (Print) to at(count - 1), for code that
    // goes through them all; indexOf is the other way round.
    static constexpr Effect at(int index) { return Effect(int(Effect::Print) + index); }
    static constexpr int indexOf(Effect effect) { return int(effect) - int(Effect::Print); }
    // Whether a number from outside (QML, a file) names an effect.
    static constexpr bool isEffect(int value) { return value >= int(Effect::Print) && value <= int(Effect::GrowDown); }

    enum Phase { Entry, Exit };
};

// What one frame of an effect draws from and onto: the message's picture
// as it stands in the zone (Face, the zone's size), and the board that
// holds the zone. Only the spots of the zone that lie on the board are
// written.
// What the effects keep between the frames of one zone; the core's own.
struct TSignEffectCache;

struct TSignEffectFrame
{
    const TByteMatrix* face { nullptr };
    TByteMatrix* board { nullptr };
    QRect zone;
    // 0 to frames(): entering, frame 0 shows the zone blank and the last
    // frame the face whole; leaving, the other way round.
    int frame { 0 };
    std::uint32_t seed { 0 };
    // Kept between the frames of one zone, so that a frame recomputes
    // nothing that the last one made; null: made for this frame alone.
    TSignEffectCache* cache { nullptr };
};

namespace Panneau::SignEffects {
// The frames the effect takes on a zone of width x height spots, at least 1.
int frames(TSignEffect::Effect effect, int width, int height);
// Draws one frame of the effect; an unknown effect draws as Print.
void draw(TSignEffect::Effect effect, TSignEffect::Phase phase, const TSignEffectFrame& frame);
// The effect's name as the enumeration spells it ("ScrollLeft").
const char* name(TSignEffect::Effect effect);
}
