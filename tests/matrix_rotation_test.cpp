// The rotation that the widget and other hosts of a panel share, on its own.

#include <panneau/exceptions.h>
#include <panneau/heap.h>
#include <panneau/matrixrotation.h>

#include <gtest/gtest.h>

#include <vector>

using namespace Panneau;

namespace {

using Bytes = std::vector<std::uint8_t>;

}

TEST(MatrixRotation, EachCodeMovesTheMatrixOneStep)
{
    // 1 2 3
    // 4 5 6
    // 7 8 9
    // Three rows and columns, so that up and down (or left and right)
    // swapped would give other bytes.
    const struct
    {
        std::uint8_t code;
        Bytes after;
    } cases[] = {
        { 0, { 2, 3, 1, 5, 6, 4, 8, 9, 7 } },
        { 1, { 3, 1, 2, 6, 4, 5, 9, 7, 8 } },
        { 2, { 4, 5, 6, 7, 8, 9, 1, 2, 3 } },
        { 3, { 7, 8, 9, 1, 2, 3, 4, 5, 6 } },
        { 4, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
    };
    for (const auto& c : cases) {
        Bytes matrix = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
        RotateMatrix(matrix.data(), 3, 3, c.code);
        EXPECT_EQ(matrix, c.after) << "code " << int(c.code);
    }
}

TEST(MatrixRotation, NothingToRotateIsLeftAlone)
{
    for (std::uint8_t code = 0; code < 5; ++code) {
        RotateMatrix(nullptr, 3, 2, code);
        Bytes matrix = { 1, 2, 3 };
        RotateMatrix(matrix.data(), 0, 3, code);
        RotateMatrix(matrix.data(), 3, -1, code);
        EXPECT_EQ(matrix, (Bytes { 1, 2, 3 })) << "code " << int(code);
    }
}

TEST(MatrixRotation, RefusedRowBufferMovesNothing)
{
    Bytes matrix = { 1, 2, 3, 4, 5, 6 };
    HeapFailureInjection refuse(0);
    EXPECT_THROW(RotateMatrix(matrix.data(), 2, 3, 2), EOutOfMemory);
    EXPECT_THROW(RotateMatrix(matrix.data(), 2, 3, 3), EOutOfMemory);
    EXPECT_EQ(matrix, (Bytes { 1, 2, 3, 4, 5, 6 }));
}
