#include <panneau/signeffect.h>

#include <algorithm>

namespace {

// One frame of an entering effect: frame k of n on a zone of w x h spots.
struct Ctx
{
    const TSignEffectFrame& F;
    int W;
    int H;
    int N;
    int K;

    std::uint8_t FaceAt(int col, int row) const
    {
        return col >= 0 && col < W && row >= 0 && row < H ? F.Face->At(col, row) : 0;
    }
};

// Writes every spot of the zone that lies on the board with value(col,
// row), in zone coordinates. The face is the zone's size, so a value
// function that reads FaceAt never reads beyond it.
template <class Value>
void Fill(const Ctx& x, Value value)
{
    TByteMatrix& board = *x.F.Board;
    const int left = x.F.Zone.left();
    const int top = x.F.Zone.top();
    const int firstCol = std::max(0, -left);
    const int firstRow = std::max(0, -top);
    const int cols = std::min(x.W, board.Width() - left);
    const int rows = std::min(x.H, board.Height() - top);
    for (int row = firstRow; row < rows; ++row) {
        std::uint8_t* out = board.Data() + std::size_t(top + row) * std::size_t(board.Width()) + std::size_t(left);
        for (int col = firstCol; col < cols; ++col)
            out[col] = value(col, row);
    }
}

template <class Shown>
void Reveal(const Ctx& x, Shown shown)
{
    Fill(x, [&](int col, int row) { return shown(col, row) ? x.F.Face->At(col, row) : std::uint8_t(0); });
}

// Columns from the nearer edge: 0 at both edges, most at the centre.
int FromEdge(int col, int width)
{
    return std::min(col, width - 1 - col);
}

constexpr int BlindWidth = 4;
constexpr int DissolveFrames = 16;

// Slice: each column flies in from the right edge to its place, this many
// spots a frame, so that a wide zone fills in a few seconds.
int SliceSpeed(int width)
{
    return std::max(2, (width + 3) / 4);
}

int SliceFramesOf(int col, int width, int speed)
{
    return (width - 1 - col + speed - 1) / speed + 1;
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
    const int speed = SliceSpeed(w);
    int frames = 0;
    for (int col = 0; col < w; ++col)
        frames += SliceFramesOf(col, w, speed);
    return std::max(1, frames);
}

void PrintIn(const Ctx& x)
{
    Reveal(x, [&](int, int) { return x.K >= x.N; });
}

void ScrollLeftIn(const Ctx& x)
{
    const int shift = x.N - x.K;
    Fill(x, [&](int col, int row) { return x.FaceAt(col - shift, row); });
}

void ScrollRightIn(const Ctx& x)
{
    const int shift = x.N - x.K;
    Fill(x, [&](int col, int row) { return x.FaceAt(col + shift, row); });
}

void ScrollUpIn(const Ctx& x)
{
    const int shift = x.N - x.K;
    Fill(x, [&](int col, int row) { return x.FaceAt(col, row - shift); });
}

void ScrollDownIn(const Ctx& x)
{
    const int shift = x.N - x.K;
    Fill(x, [&](int col, int row) { return x.FaceAt(col, row + shift); });
}

void WipeLeftIn(const Ctx& x)
{
    Reveal(x, [&](int col, int) { return col >= x.W - x.K; });
}

void WipeRightIn(const Ctx& x)
{
    Reveal(x, [&](int col, int) { return col < x.K; });
}

void OpeningIn(const Ctx& x)
{
    Reveal(x, [&](int col, int) { return FromEdge(col, x.W) >= x.N - x.K; });
}

void ClosingIn(const Ctx& x)
{
    Reveal(x, [&](int col, int) { return FromEdge(col, x.W) < x.K; });
}

void BlindsIn(const Ctx& x)
{
    Reveal(x, [&](int col, int) { return col % x.N < x.K; });
}

void DissolveIn(const Ctx& x)
{
    const std::uint32_t seed = Mix(x.F.Seed + 0x9e3779b9U);
    Reveal(x, [&](int col, int row) {
        const std::uint32_t spot = Mix(seed ^ (std::uint32_t(col) * 0x10001U + std::uint32_t(row) * 0x3b9ac9fU));
        return int(spot % std::uint32_t(x.N)) < x.K;
    });
}

void SliceIn(const Ctx& x)
{
    // The columns that have landed, and where the one in flight is.
    const int speed = SliceSpeed(x.W);
    int landed = 0;
    int flying = -1;
    int at = -1;
    int left = x.K;
    while (landed < x.W && left > 0) {
        const int frames = SliceFramesOf(landed, x.W, speed);
        if (left >= frames) {
            left -= frames;
            ++landed;
            continue;
        }
        flying = landed;
        at = std::max(landed, x.W - 1 - (left - 1) * speed);
        break;
    }
    Fill(x, [&](int col, int row) {
        if (col < landed)
            return x.F.Face->At(col, row);
        return col == at ? x.F.Face->At(flying, row) : std::uint8_t(0);
    });
}

void GrowUpIn(const Ctx& x)
{
    Reveal(x, [&](int, int row) { return row >= x.H - x.K; });
}

void GrowDownIn(const Ctx& x)
{
    Reveal(x, [&](int, int row) { return row < x.K; });
}

struct Effect
{
    const char* Name;
    int (*Frames)(int width, int height);
    void (*Enter)(const Ctx& frame);
    // The effect whose entry, played backwards, is this one's exit.
    TSignEffect::Kind Mirror;
};

using K = TSignEffect;

constexpr Effect Effects[TSignEffect::Count] = {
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

const Effect& EffectOf(TSignEffect::Kind kind)
{
    return kind >= 0 && kind < TSignEffect::Count ? Effects[kind] : Effects[TSignEffect::Print];
}

}

int SignEffects::Frames(TSignEffect::Kind kind, int width, int height)
{
    return EffectOf(kind).Frames(std::max(width, 0), std::max(height, 0));
}

void SignEffects::Draw(TSignEffect::Kind kind, TSignEffect::Phase phase, const TSignEffectFrame& frame)
{
    if (!frame.Face || !frame.Board || frame.Board->IsEmpty() || frame.Zone.isEmpty())
        return;
    const int w = frame.Zone.width();
    const int h = frame.Zone.height();
    if (frame.Face->Width() != w || frame.Face->Height() != h)
        return;
    const TSignEffect::Kind entering = phase == TSignEffect::Entry ? kind : EffectOf(kind).Mirror;
    const int n = Frames(entering, w, h);
    const int k = std::clamp(frame.Frame, 0, n);
    EffectOf(entering).Enter(Ctx { frame, w, h, n, phase == TSignEffect::Entry ? k : n - k });
}

const char* SignEffects::Name(TSignEffect::Kind kind)
{
    return EffectOf(kind).Name;
}
