#include "zonecompose_p.h"

#include <algorithm>
#include <cstring>

namespace ZoneCompose {

OnBoard OnBoardOf(TByteMatrix& board, const QRect& zone)
{
    const int left = zone.left();
    const int top = zone.top();
    return { board.data(), std::ptrdiff_t(board.width()), left, top, std::max(0, -left),
        std::min(zone.width(), board.width() - left), std::max(0, -top), std::min(zone.height(), board.height() - top) };
}

namespace {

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
    // Each span and the blank before it, and the blank after the last.
    std::array<Run, 2 * std::tuple_size_v<decltype(Layout::Spans)> + 1> Runs {};
    int Count { 0 };
};

// The spans, and the blanks between them, on zone columns [firstCol,
// cols).
RowPlan PlanOf(const Layout& layout, int firstCol, int cols)
{
    RowPlan plan(firstCol);
    int at = firstCol;
    for (int i = 0; i < layout.SpanCount; ++i) {
        const Layout::Span& span = layout.Spans[std::size_t(i)];
        const int begin = std::clamp(span.Begin, at, cols);
        const int end = std::clamp(span.End, begin, cols);
        plan.Add(at, begin, 0, true);
        plan.Add(begin, end, span.Shift, false);
        at = end;
    }
    plan.Add(at, cols, 0, true);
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

// A run of 1 to 16 spots as two words that may overlap.
template <class Word>
void MoveAsTwoWords(std::uint8_t* to, const std::uint8_t* from, int spots)
{
    constexpr int size = int(sizeof(Word));
    Word head = 0;
    Word tail = 0;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + spots - size, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + spots - size, &tail, sizeof tail);
}

// A zone's row is a few dozen spots and a run often fewer than sixteen: a
// call into the C library for each row would cost more than its spots. Up
// to sixteen spots go as two words that may overlap, and the size is
// looked at once for all the rows.
void MoveColumns(std::uint8_t* out, std::ptrdiff_t outStride, const std::uint8_t* from, std::ptrdiff_t fromStride, int rows, int spots)
{
    if (spots > 16) {
        EachRow(out, outStride, from, fromStride, rows,
            [spots](std::uint8_t* o, const std::uint8_t* f) { std::memcpy(o, f, std::size_t(spots)); });
    } else if (spots >= 8) {
        EachRow(out, outStride, from, fromStride, rows,
            [spots](std::uint8_t* o, const std::uint8_t* f) { MoveAsTwoWords<std::uint64_t>(o, f, spots); });
    } else if (spots >= 4) {
        EachRow(out, outStride, from, fromStride, rows,
            [spots](std::uint8_t* o, const std::uint8_t* f) { MoveAsTwoWords<std::uint32_t>(o, f, spots); });
    } else {
        EachRow(out, outStride, from, fromStride, rows, [spots](std::uint8_t* o, const std::uint8_t* f) {
            for (int i = 0; i < spots; ++i)
                o[i] = f[i];
        });
    }
}

void CopyColumns(const ShownRows& rows, int to, int from, int spots)
{
    MoveColumns(rows.Out + to, rows.OutStride, rows.Face + from, rows.FaceStride, rows.Count, spots);
}

// Blanks spots [to, to + spots) of `rows` rows, the first at out: short
// runs are moved from a row of blanks.
void BlankColumns(std::uint8_t* out, std::ptrdiff_t stride, int rows, int to, int spots)
{
    static constexpr std::uint8_t Blanks[16] {};
    if (spots <= 16) {
        MoveColumns(out + to, stride, Blanks, 0, rows, spots);
    } else {
        for (int r = 0; r < rows; ++r)
            std::memset(out + r * stride + to, 0, std::size_t(spots));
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

}

void Compose(const TByteMatrix& face, TByteMatrix& board, const QRect& zone, const Layout& layout)
{
    const OnBoard on = OnBoardOf(board, zone);
    if (on.Cols <= on.FirstCol || on.Rows <= on.FirstRow)
        return;
    const int first = on.FirstCol;
    const int count = on.Cols - first;
    const int shownBegin = std::clamp(layout.RowBegin, on.FirstRow, on.Rows);
    const int shownEnd = std::clamp(layout.RowEnd, shownBegin, on.Rows);
    if (shownBegin > on.FirstRow)
        BlankColumns(on.RowAt(on.FirstRow), on.Stride, shownBegin - on.FirstRow, 0, count);
    if (shownEnd < on.Rows)
        BlankColumns(on.RowAt(shownEnd), on.Stride, on.Rows - shownEnd, 0, count);
    if (shownEnd <= shownBegin)
        return;
    const ShownRows rows { on.RowAt(shownBegin), on.Stride,
        face.data() + std::ptrdiff_t(shownBegin + layout.RowShift) * std::ptrdiff_t(face.width()), std::ptrdiff_t(face.width()),
        shownEnd - shownBegin };
    if (layout.Masked) {
        const std::uint8_t* const mask = layout.Mask.data() + first;
        EachRow(rows.Out, rows.OutStride, rows.Face + first, rows.FaceStride, rows.Count,
            [mask, count](std::uint8_t* o, const std::uint8_t* f) { ComposeMasked(o, f, mask, count); });
    } else {
        const RowPlan plan = PlanOf(layout, first, on.Cols);
        for (int i = 0; i < plan.Count; ++i) {
            const Run& run = plan.Runs[std::size_t(i)];
            if (run.Blank)
                BlankColumns(rows.Out, rows.OutStride, rows.Count, run.To, run.Spots);
            else
                CopyColumns(rows, run.To, run.From, run.Spots);
        }
    }
    if (layout.ExtraAt >= first && layout.ExtraAt < on.Cols)
        CopyColumns(rows, layout.ExtraAt - first, layout.ExtraFrom, 1);
}

}
