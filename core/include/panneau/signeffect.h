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
class TSignEffect
{
    Q_GADGET
public:
    enum Kind {
        Print,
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
    Q_ENUM(Kind)
    static constexpr int Count = GrowDown + 1;

    enum Phase { Entry, Exit };
    Q_ENUM(Phase)
};

// What one frame of an effect draws from and onto: the message's picture
// as it stands in the zone (Face, the zone's size), and the board that
// holds the zone. Only the spots of the zone that lie on the board are
// written.
struct TSignEffectFrame
{
    const TByteMatrix* Face { nullptr };
    TByteMatrix* Board { nullptr };
    QRect Zone;
    // 0 to Frames(): entering, frame 0 shows the zone blank and the last
    // frame the face whole; leaving, the other way round.
    int Frame { 0 };
    std::uint32_t Seed { 0 };
};

namespace SignEffects {
// The frames the effect takes on a zone of width x height spots, at least 1.
int Frames(TSignEffect::Kind kind, int width, int height);
// Draws one frame of the effect; an unknown kind draws as Print.
void Draw(TSignEffect::Kind kind, TSignEffect::Phase phase, const TSignEffectFrame& frame);
// The effect's name as the enumeration spells it ("ScrollLeft").
const char* Name(TSignEffect::Kind kind);
}
