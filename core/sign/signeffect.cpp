#include <panneau/signeffect.h>

#include "signeffectcache_p.h"
#include "zonecompose_p.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// One frame of an entering effect: frame k of n on a zone of w x h spots.
struct Ctx
{
    const TSignEffectFrame& F;
    int W;
    int H;
    int N;
    int K;
};

using ZoneCompose::Layout;

Layout& LayoutFor(const Ctx& x)
{
    Layout& layout = x.F.cache->Layout;
    layout.Reset(x.W, x.H);
    return layout;
}

void Compose(const Ctx& x, const Layout& layout)
{
    ZoneCompose::Compose(*x.F.face, *x.F.board, x.F.zone, layout);
}

// Shows face columns [begin, end) and, where given, [begin2, end2),
// which lies after the first; the others blank.
Layout& SpanCols(const Ctx& x, int begin, int end, int begin2 = 0, int end2 = 0)
{
    Layout& layout = LayoutFor(x);
    layout.Spans[0] = { begin, end, 0 };
    layout.Spans[1] = { begin2, end2, 0 };
    layout.SpanCount = begin2 < end2 ? 2 : 1;
    return layout;
}

// Shows face column col + shift in zone column col, where there is one.
void ShiftCols(const Ctx& x, int shift)
{
    Layout& layout = LayoutFor(x);
    layout.Spans[0] = { -shift, x.W - shift, shift };
    Compose(x, layout);
}

// Shows face row row + shift in zone row row, where there is one.
void ShiftRows(const Ctx& x, int shift)
{
    Layout& layout = LayoutFor(x);
    layout.RowBegin = std::max(0, -shift);
    layout.RowEnd = std::min(x.H, x.H - shift);
    layout.RowShift = shift;
    Compose(x, layout);
}

// Shows face rows [begin, end) where they are, the others blank.
void RevealRows(const Ctx& x, int begin, int end)
{
    Layout& layout = LayoutFor(x);
    layout.RowBegin = begin;
    layout.RowEnd = end;
    Compose(x, layout);
}

constexpr int BlindWidth = 4;
constexpr int DissolveFrames = 16;

// Slice: each column flies in from the right edge to its place, this many
// spots a frame, so that a wide zone fills in a few seconds.
int SliceSpeed(int width)
{
    return std::max(2, (width + 3) / 4);
}

// A column d spots from the right edge flies ceil(d / speed) frames and
// lands on one more. The sum of ceil(d / speed) for d = 0 to last: the
// terms run 1 (speed times), 2 (speed times), ... whole times, then
// whole + 1 for what is left.
std::int64_t FlightSum(int last, int speed)
{
    if (last < 0)
        return 0;
    const std::int64_t whole = last / speed;
    const std::int64_t rest = last - whole * speed;
    return speed * whole * (whole + 1) / 2 + rest * (whole + 1);
}

// The frames that columns 0 to count - 1 take, one after another.
std::int64_t SliceFramesBefore(int count, int width, int speed)
{
    return count + FlightSum(width - 1, speed) - FlightSum(width - 1 - count, speed);
}

std::uint32_t Mix(std::uint32_t value)
{
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

int OneFrame(int, int) { return 1; }
int Width(int w, int) { return std::max(1, w); }
int Height(int, int h) { return std::max(1, h); }
int HalfWidth(int w, int) { return std::max(1, (w + 1) / 2); }
int Blind(int w, int) { return std::max(1, std::min(w, BlindWidth)); }
int Dissolving(int, int) { return DissolveFrames; }
int Sliced(int w, int)
{
    return int(std::max<std::int64_t>(1, SliceFramesBefore(w, w, SliceSpeed(w))));
}

void PrintIn(const Ctx& x)
{
    RevealRows(x, 0, x.K >= x.N ? x.H : 0);
}

void ScrollLeftIn(const Ctx& x)
{
    ShiftCols(x, -(x.N - x.K));
}

void ScrollRightIn(const Ctx& x)
{
    ShiftCols(x, x.N - x.K);
}

void ScrollUpIn(const Ctx& x)
{
    ShiftRows(x, -(x.N - x.K));
}

void ScrollDownIn(const Ctx& x)
{
    ShiftRows(x, x.N - x.K);
}

void WipeLeftIn(const Ctx& x)
{
    Compose(x, SpanCols(x, x.W - x.K, x.W));
}

void WipeRightIn(const Ctx& x)
{
    Compose(x, SpanCols(x, 0, x.K));
}

// The columns at least N - K from both edges.
void OpeningIn(const Ctx& x)
{
    const int hidden = x.N - x.K;
    Compose(x, SpanCols(x, hidden, x.W - hidden));
}

// The columns fewer than K from either edge.
void ClosingIn(const Ctx& x)
{
    Compose(x, SpanCols(x, 0, x.K, std::max(x.K, x.W - x.K), x.W));
}

// The first K columns of every slat of N.
void BlindsIn(const Ctx& x)
{
    Layout& layout = LayoutFor(x);
    layout.Masked = true;
    layout.Mask.resize(std::size_t(x.W));
    std::uint8_t* mask = layout.Mask.data();
    const int slat = std::min(x.N, x.W);
    for (int c = 0; c < slat; ++c)
        mask[c] = c < x.K ? 0xFF : 0;
    // Whole slats are copied, doubling what is done each time.
    for (int done = slat; done < x.W; done *= 2)
        std::memcpy(mask + done, mask, std::size_t(std::min(done, x.W - done)));
    Compose(x, layout);
}

void DissolveIn(const Ctx& x)
{
    TSignEffectCache::DissolveOrder& order = x.F.cache->Dissolve;
    if (order.Seed != x.F.seed || order.W != x.W || order.H != x.H || order.N != x.N) {
        order.Seed = x.F.seed;
        order.W = x.W;
        order.H = x.H;
        order.N = x.N;
        order.Frame.resize(std::size_t(x.W) * std::size_t(x.H));
        const std::uint32_t seed = Mix(x.F.seed + 0x9e3779b9U);
        for (int row = 0; row < x.H; ++row) {
            for (int col = 0; col < x.W; ++col) {
                const std::uint32_t spot = Mix(seed ^ (std::uint32_t(col) * 0x10001U + std::uint32_t(row) * 0x3b9ac9fU));
                order.Frame[std::size_t(row) * std::size_t(x.W) + std::size_t(col)] = std::uint8_t(spot % std::uint32_t(x.N));
            }
        }
    }
    // The face and the order are both W x H, row by row, and the zone's
    // rows are written whole. Spot frames below 128 are compared eight at a
    // time: with the top bit of each byte set, subtracting the frame shown
    // up to from all eight borrows across no byte, and each byte's top bit
    // then says whether its spot is still to come.
    const int shownBefore = std::clamp(x.K, 0, 256);
    const bool eightAtATime = x.N <= 128;
    constexpr std::uint64_t TopBits = 0x8080808080808080ULL;
    const std::uint64_t before = std::uint64_t(std::min(shownBefore, 128)) * 0x0101010101010101ULL;
    const ZoneCompose::OnBoard on = ZoneCompose::OnBoardOf(*x.F.board, x.F.zone);
    const int count = on.Cols - on.FirstCol;
    if (count <= 0)
        return;
    for (int row = on.FirstRow; row < on.Rows; ++row) {
        const std::size_t start = std::size_t(row) * std::size_t(x.W) + std::size_t(on.FirstCol);
        const std::uint8_t* frame = order.Frame.data() + start;
        const std::uint8_t* face = x.F.face->data() + start;
        std::uint8_t* out = on.RowAt(row);
        int col = 0;
        if (eightAtATime) {
            for (; count - col >= 8; col += 8) {
                std::uint64_t frames = 0;
                std::uint64_t spots = 0;
                std::memcpy(&frames, frame + col, sizeof frames);
                std::memcpy(&spots, face + col, sizeof spots);
                const std::uint64_t toCome = ((frames | TopBits) - before) & TopBits;
                spots &= ((~toCome & TopBits) >> 7) * 0xFF;
                std::memcpy(out + col, &spots, sizeof spots);
            }
        }
        for (; col < count; ++col)
            out[col] = std::uint8_t(face[col] & -std::uint8_t(int(frame[col]) < shownBefore));
    }
}

void SliceIn(const Ctx& x)
{
    // The columns that have landed by frame K, found by halving, and where
    // the one in flight is.
    const int speed = SliceSpeed(x.W);
    int landed = 0;
    int most = x.W;
    while (landed < most) {
        const int count = (landed + most + 1) / 2;
        if (SliceFramesBefore(count, x.W, speed) <= x.K)
            landed = count;
        else
            most = count - 1;
    }
    Layout& layout = SpanCols(x, 0, landed);
    const int flown = int(x.K - SliceFramesBefore(landed, x.W, speed));
    if (landed < x.W && flown > 0) {
        layout.ExtraFrom = landed;
        layout.ExtraAt = std::max(landed, x.W - 1 - (flown - 1) * speed);
    }
    Compose(x, layout);
}

void GrowUpIn(const Ctx& x)
{
    RevealRows(x, x.H - x.K, x.H);
}

void GrowDownIn(const Ctx& x)
{
    RevealRows(x, 0, x.K);
}

struct Effect
{
    const char* Name;
    int (*Frames)(int width, int height);
    void (*Enter)(const Ctx& frame);
    // The effect whose entry, played backwards, is this one's exit.
    TSignEffect::Effect Mirror;
};

using K = TSignEffect;

constexpr Effect Effects[TSignEffect::count] = {
    { "Print", OneFrame, PrintIn, K::Print },
    { "ScrollLeft", Width, ScrollLeftIn, K::ScrollRight },
    { "ScrollRight", Width, ScrollRightIn, K::ScrollLeft },
    { "ScrollUp", Height, ScrollUpIn, K::ScrollDown },
    { "ScrollDown", Height, ScrollDownIn, K::ScrollUp },
    { "WipeLeft", Width, WipeLeftIn, K::WipeRight },
    { "WipeRight", Width, WipeRightIn, K::WipeLeft },
    { "Opening", HalfWidth, OpeningIn, K::Closing },
    { "Closing", HalfWidth, ClosingIn, K::Opening },
    { "Blinds", Blind, BlindsIn, K::Blinds },
    { "Dissolve", Dissolving, DissolveIn, K::Dissolve },
    { "Slice", Sliced, SliceIn, K::Slice },
    { "GrowUp", Height, GrowUpIn, K::GrowDown },
    { "GrowDown", Height, GrowDownIn, K::GrowUp },
};

const Effect& EffectOf(TSignEffect::Effect kind)
{
    return TSignEffect::isEffect(int(kind)) ? Effects[TSignEffect::indexOf(kind)] : Effects[0];
}

}

int Panneau::SignEffects::frames(TSignEffect::Effect kind, int width, int height)
{
    return EffectOf(kind).Frames(std::max(width, 0), std::max(height, 0));
}

void Panneau::SignEffects::draw(TSignEffect::Effect kind, TSignEffect::Phase phase, const TSignEffectFrame& frame)
{
    if (!frame.face || !frame.board || frame.board->isEmpty() || frame.zone.isEmpty())
        return;
    const int w = frame.zone.width();
    const int h = frame.zone.height();
    if (frame.face->width() != w || frame.face->height() != h)
        return;
    const TSignEffect::Effect entering = phase == TSignEffect::Entry ? kind : EffectOf(kind).Mirror;
    const int n = frames(entering, w, h);
    const int k = std::clamp(frame.frame, 0, n);
    if (!frame.cache) {
        TSignEffectCache cache;
        TSignEffectFrame cached = frame;
        cached.cache = &cache;
        EffectOf(entering).Enter(Ctx { cached, w, h, n, phase == TSignEffect::Entry ? k : n - k });
        return;
    }
    EffectOf(entering).Enter(Ctx { frame, w, h, n, phase == TSignEffect::Entry ? k : n - k });
}

const char* Panneau::SignEffects::name(TSignEffect::Effect kind)
{
    return EffectOf(kind).Name;
}
