#pragma once

#include <panneau/bytematrix.h>

#include <QRect>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Writes one frame of a sign's zone onto its board from the zone's face
// (the message as it stands in the zone, the zone's size): effects say in a
// Layout which face rows and columns show where, and the zone is written a
// run of columns at a time down all the rows shown. Only the zone's spots
// that lie on the board are written.
namespace ZoneCompose {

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

OnBoard OnBoardOf(TByteMatrix& board, const QRect& zone);

// Which face rows and columns a frame shows, and where. Most effects move
// or hide whole columns or whole rows, so that a frame costs a few copies
// of a row, not a decision per spot.
struct Layout
{
    // The whole face of width x height spots where it is.
    void Reset(int width, int height)
    {
        RowBegin = 0;
        RowEnd = height;
        RowShift = 0;
        Spans[0] = { 0, width, 0 };
        SpanCount = 1;
        Masked = false;
        ExtraAt = -1;
    }

    // Zone rows [RowBegin, RowEnd) show face row row + RowShift; the
    // others are blank.
    int RowBegin { 0 };
    int RowEnd { 0 };
    int RowShift { 0 };
    // Zone columns [Begin, End) of each span show face column column +
    // Shift; the columns of no span are blank. The spans are in order and
    // apart.
    struct Span
    {
        int Begin;
        int End;
        int Shift;
    };
    std::array<Span, 2> Spans {};
    int SpanCount { 0 };
    // Masked instead: the face where it is, in the columns where Mask
    // holds 0xFF (applied with one AND a byte), blank where it holds 0.
    bool Masked { false };
    std::vector<std::uint8_t> Mask;
    // One more face column shown in zone column ExtraAt (Slice's column
    // in flight); -1: none.
    int ExtraAt { -1 };
    int ExtraFrom { -1 };
};

// Writes the zone as `layout` shows `face`, which is the zone's size.
void Compose(const TByteMatrix& face, TByteMatrix& board, const QRect& zone, const Layout& layout);

}
