#include <panneau/signeffect.h>

#include <algorithm>
#include <array>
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

// The part of a zone that lies on its board: zone columns [FirstCol, Cols)
// and rows [FirstRow, Rows). RowAt(row) points at zone column FirstCol of
// the row, which lies on the board (zone column 0 may not).
struct OnBoard
{
    std::uint8_t* Data;
    std::ptrdiff_t Stride;
    int Left;
    int Top;
    int FirstCol;
    int Cols;
    int FirstRow;
    int Rows;

    std::uint8_t* RowAt(int row) const { return Data + std::ptrdiff_t(Top + row) * Stride + (Left + FirstCol); }
};

OnBoard OnBoardOf(const Ctx& x)
{
    TByteMatrix& board = *x.F.Board;
    const int left = x.F.Zone.left();
    const int top = x.F.Zone.top();
    return { board.Data(), std::ptrdiff_t(board.Width()), left, top, std::max(0, -left), std::min(x.W, board.Width() - left),
        std::max(0, -top), std::min(x.H, board.Height() - top) };
}

// Most effects move or hide whole columns or whole rows: they say which
// face columns show and where, and which zone rows show which face rows,
// and the zone is written a row at a time. A frame then costs a few copies
// of a row, not a decision per spot.
struct Maps
{
    // Zone rows [RowBegin, RowEnd) show face row row + RowShift; the
    // others are blank.
    int RowBegin { 0 };
    int RowEnd { 0 };
    int RowShift { 0 };
    // How a row's columns come from the face: all as they are; those of
    // one or two runs of columns (Spans), the rest blank; some scattered
    // (Mask: 0xFF where the face shows, 0 where not, applied with one AND
    // a byte); or all moved by Shift columns.
    enum class Columns { Plain, Spans, Masked, Shifted } Mode { Columns::Plain };
    struct Span
    {
        int Begin;
        int End;
    };
    // In order, apart, each [Begin, End) in zone columns.
    std::array<Span, 2> Spans {};
    int SpanCount { 0 };
    std::vector<std::uint8_t> Mask;
    int Shift { 0 };
    // One more face column shown in zone column ExtraAt (Slice's column
    // in flight); -1: none.
    int ExtraAt { -1 };
    int ExtraFrom { -1 };
};

Maps& MapsFor(const Ctx& x)
{
    thread_local Maps maps;
    maps.RowBegin = 0;
    maps.RowEnd = x.H;
    maps.RowShift = 0;
    maps.Mode = Maps::Columns::Plain;
    maps.SpanCount = 0;
    maps.ExtraAt = -1;
    return maps;
}

// What every row of a frame does with its columns on the board, worked out
// once a frame: copy Spots face columns from From on to the row's spots
// from To on, or blank them. To counts from the first zone column on the
// board. Empty runs are left out.
struct Run
{
    int To;
    int From;
    int Spots;
    bool Blank;
};

struct RowPlan
{
    explicit RowPlan(int firstCol) : FirstCol(firstCol) {}

    // Zone columns [begin, end) from face columns begin + shift on.
    void Add(int begin, int end, int shift, bool blank)
    {
        if (begin < end)
            Runs[std::size_t(Count++)] = { begin - FirstCol, begin + shift, end - begin, blank };
    }

    int FirstCol;
    std::array<Run, 5> Runs {};
    int Count { 0 };
};

// Plain, spans or shifted columns on zone columns [firstCol, cols).
RowPlan PlanOf(const Ctx& x, const Maps& maps, int firstCol, int cols)
{
    RowPlan plan(firstCol);
    switch (maps.Mode) {
    case Maps::Columns::Plain:
    case Maps::Columns::Masked:
        plan.Add(firstCol, cols, 0, false);
        break;
    case Maps::Columns::Spans: {
        int at = firstCol;
        for (int i = 0; i < maps.SpanCount; ++i) {
            const Maps::Span& span = maps.Spans[std::size_t(i)];
            const int begin = std::clamp(span.Begin, at, cols);
            const int end = std::clamp(span.End, begin, cols);
            plan.Add(at, begin, 0, true);
            plan.Add(begin, end, 0, false);
            at = end;
        }
        plan.Add(at, cols, 0, true);
        break;
    }
    case Maps::Columns::Shifted: {
        const int begin = std::clamp(-maps.Shift, firstCol, cols);
        const int end = std::clamp(x.W - maps.Shift, begin, cols);
        plan.Add(firstCol, begin, 0, true);
        plan.Add(begin, end, maps.Shift, false);
        plan.Add(end, cols, 0, true);
        break;
    }
    }
    return plan;
}

// The shown rows of a frame: row r of Count is at Out + r * OutStride on
// the board (from the zone's first column on the board) and shows the face
// row at Face + r * FaceStride (from face column 0).
struct ShownRows
{
    std::uint8_t* Out;
    std::ptrdiff_t OutStride;
    const std::uint8_t* Face;
    std::ptrdiff_t FaceStride;
    int Count;
};

// Runs a copy over every row. Everything is passed by value: the rows are
// bytes, which may alias anything, and the compiler would otherwise read
// the sizes again for every row.
template <class Copy>
void EachRow(std::uint8_t* out, std::ptrdiff_t outStride, const std::uint8_t* face, std::ptrdiff_t faceStride, int rows, Copy copy)
{
    for (int r = 0; r < rows; ++r)
        copy(out + r * outStride, face + r * faceStride);
}

// A zone's row is a few dozen spots and a run often fewer than sixteen: a
// call into the C library for each row would cost more than its spots. Up
// to sixteen spots go as two words that may overlap, and the size is
// looked at once for all the rows.
void CopyColumns(const ShownRows& rows, int to, int from, int spots)
{
    std::uint8_t* const out = rows.Out + to;
    const std::uint8_t* const face = rows.Face + from;
    if (spots > 16) {
        EachRow(out, rows.OutStride, face, rows.FaceStride, rows.Count,
            [spots](std::uint8_t* o, const std::uint8_t* f) { std::memcpy(o, f, std::size_t(spots)); });
    } else if (spots >= 8) {
        EachRow(out, rows.OutStride, face, rows.FaceStride, rows.Count, [spots](std::uint8_t* o, const std::uint8_t* f) {
            std::uint64_t head = 0;
            std::uint64_t tail = 0;
            std::memcpy(&head, f, 8);
            std::memcpy(&tail, f + spots - 8, 8);
            std::memcpy(o, &head, 8);
            std::memcpy(o + spots - 8, &tail, 8);
        });
    } else if (spots >= 4) {
        EachRow(out, rows.OutStride, face, rows.FaceStride, rows.Count, [spots](std::uint8_t* o, const std::uint8_t* f) {
            std::uint32_t head = 0;
            std::uint32_t tail = 0;
            std::memcpy(&head, f, 4);
            std::memcpy(&tail, f + spots - 4, 4);
            std::memcpy(o, &head, 4);
            std::memcpy(o + spots - 4, &tail, 4);
        });
    } else {
        EachRow(out, rows.OutStride, face, rows.FaceStride, rows.Count, [spots](std::uint8_t* o, const std::uint8_t* f) {
            for (int i = 0; i < spots; ++i)
                o[i] = f[i];
        });
    }
}

constexpr std::uint64_t Blank = 0;

// Blanks spots [to, to + spots) of `rows` rows, the first at out.
void BlankColumns(std::uint8_t* out, std::ptrdiff_t stride, int rows, int to, int spots)
{
    const auto each = [out, stride, rows, to](auto blank) {
        for (int r = 0; r < rows; ++r)
            blank(out + r * stride + to);
    };
    if (spots > 16) {
        each([spots](std::uint8_t* o) { std::memset(o, 0, std::size_t(spots)); });
    } else if (spots >= 8) {
        each([spots](std::uint8_t* o) {
            std::memcpy(o, &Blank, 8);
            std::memcpy(o + spots - 8, &Blank, 8);
        });
    } else if (spots >= 4) {
        each([spots](std::uint8_t* o) {
            std::memcpy(o, &Blank, 4);
            std::memcpy(o + spots - 4, &Blank, 4);
        });
    } else {
        each([spots](std::uint8_t* o) {
            for (int i = 0; i < spots; ++i)
                o[i] = 0;
        });
    }
}

// Eight spots at a time: the compiler cannot tell that the row, the face
// and the mask never overlap, and would go a byte at a time.
void ComposeMasked(std::uint8_t* out, const std::uint8_t* face, const std::uint8_t* mask, int count)
{
    int col = 0;
    for (; count - col >= 8; col += 8) {
        std::uint64_t spots = 0;
        std::uint64_t shown = 0;
        std::memcpy(&spots, face + col, sizeof spots);
        std::memcpy(&shown, mask + col, sizeof shown);
        spots &= shown;
        std::memcpy(out + col, &spots, sizeof spots);
    }
    for (; col < count; ++col)
        out[col] = face[col] & mask[col];
}

void Compose(const Ctx& x, const Maps& maps)
{
    const OnBoard on = OnBoardOf(x);
    if (on.Cols <= on.FirstCol || on.Rows <= on.FirstRow)
        return;
    const int first = on.FirstCol;
    const int count = on.Cols - first;
    const int shownBegin = std::clamp(maps.RowBegin, on.FirstRow, on.Rows);
    const int shownEnd = std::clamp(maps.RowEnd, shownBegin, on.Rows);
    if (shownBegin > on.FirstRow)
        BlankColumns(on.RowAt(on.FirstRow), on.Stride, shownBegin - on.FirstRow, 0, count);
    if (shownEnd < on.Rows)
        BlankColumns(on.RowAt(shownEnd), on.Stride, on.Rows - shownEnd, 0, count);
    if (shownEnd <= shownBegin)
        return;
    const ShownRows rows { on.RowAt(shownBegin), on.Stride,
        x.F.Face->Data() + std::ptrdiff_t(shownBegin + maps.RowShift) * std::ptrdiff_t(x.W), std::ptrdiff_t(x.W),
        shownEnd - shownBegin };
    if (maps.Mode == Maps::Columns::Masked) {
        const std::uint8_t* const mask = maps.Mask.data() + first;
        EachRow(rows.Out, rows.OutStride, rows.Face + first, rows.FaceStride, rows.Count,
            [mask, count](std::uint8_t* o, const std::uint8_t* f) { ComposeMasked(o, f, mask, count); });
    } else {
        const RowPlan plan = PlanOf(x, maps, first, on.Cols);
        for (int i = 0; i < plan.Count; ++i) {
            const Run& run = plan.Runs[std::size_t(i)];
            if (run.Blank)
                BlankColumns(rows.Out, rows.OutStride, rows.Count, run.To, run.Spots);
            else
                CopyColumns(rows, run.To, run.From, run.Spots);
        }
    }
    if (maps.ExtraAt >= first && maps.ExtraAt < on.Cols)
        CopyColumns(rows, maps.ExtraAt - first, maps.ExtraFrom, 1);
}

// Shows face columns [begin, end) and, where given, [begin2, end2),
// which lies after the first; the others blank.
Maps& SpanCols(const Ctx& x, int begin, int end, int begin2 = 0, int end2 = 0)
{
    Maps& maps = MapsFor(x);
    maps.Mode = Maps::Columns::Spans;
    maps.Spans[0] = { begin, end };
    maps.Spans[1] = { begin2, end2 };
    maps.SpanCount = begin2 < end2 ? 2 : 1;
    return maps;
}

// Shows face column col + shift in zone column col, where there is one.
void ShiftCols(const Ctx& x, int shift)
{
    Maps& maps = MapsFor(x);
    maps.Mode = shift == 0 ? Maps::Columns::Plain : Maps::Columns::Shifted;
    maps.Shift = shift;
    Compose(x, maps);
}

// Shows face row row + shift in zone row row, where there is one.
void ShiftRows(const Ctx& x, int shift)
{
    Maps& maps = MapsFor(x);
    maps.RowBegin = std::max(0, -shift);
    maps.RowEnd = std::min(x.H, x.H - shift);
    maps.RowShift = shift;
    Compose(x, maps);
}

// Shows face rows [begin, end) where they are, the others blank.
void RevealRows(const Ctx& x, int begin, int end)
{
    Maps& maps = MapsFor(x);
    maps.RowBegin = begin;
    maps.RowEnd = end;
    Compose(x, maps);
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
    Maps& maps = MapsFor(x);
    maps.Mode = Maps::Columns::Masked;
    maps.Mask.resize(std::size_t(x.W));
    std::uint8_t* mask = maps.Mask.data();
    const int slat = std::min(x.N, x.W);
    for (int c = 0; c < slat; ++c)
        mask[c] = c < x.K ? 0xFF : 0;
    // Whole slats are copied, doubling what is done each time.
    for (int done = slat; done < x.W; done *= 2)
        std::memcpy(mask + done, mask, std::size_t(std::min(done, x.W - done)));
    Compose(x, maps);
}

void DissolveIn(const Ctx& x)
{
    // Each spot's frame, from the seed; kept while the seed and the zone's
    // size stay, so that a frame costs a comparison a spot.
    thread_local struct
    {
        std::uint32_t Seed { 0 };
        int W { -1 }, H { -1 }, N { -1 };
        std::vector<std::uint8_t> Frame;
    } order;
    if (order.Seed != x.F.Seed || order.W != x.W || order.H != x.H || order.N != x.N) {
        order.Seed = x.F.Seed;
        order.W = x.W;
        order.H = x.H;
        order.N = x.N;
        order.Frame.resize(std::size_t(x.W) * std::size_t(x.H));
        const std::uint32_t seed = Mix(x.F.Seed + 0x9e3779b9U);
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
    const OnBoard on = OnBoardOf(x);
    const int count = on.Cols - on.FirstCol;
    if (count <= 0)
        return;
    for (int row = on.FirstRow; row < on.Rows; ++row) {
        const std::size_t start = std::size_t(row) * std::size_t(x.W) + std::size_t(on.FirstCol);
        const std::uint8_t* frame = order.Frame.data() + start;
        const std::uint8_t* face = x.F.Face->Data() + start;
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
    Maps& maps = SpanCols(x, 0, landed);
    const int flown = int(x.K - SliceFramesBefore(landed, x.W, speed));
    if (landed < x.W && flown > 0) {
        maps.ExtraFrom = landed;
        maps.ExtraAt = std::max(landed, x.W - 1 - (flown - 1) * speed);
    }
    Compose(x, maps);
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
