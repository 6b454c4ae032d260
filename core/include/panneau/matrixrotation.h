#pragma once

#include <cstdint>

namespace Panneau {

// Rotates a matrix of width x height bytes, stored row by row, in place by
// one step: direction 0 moves every byte one column towards column 0
// (column 0 comes back in at the end of its row), 1 one column the other
// way, 2 one row towards row 0 (row 0 becomes the last row), 3 one row the
// other way. Any other direction, a null matrix or a dimension of 0 or
// less leaves every byte alone. An up or down step takes a scratch row
// from the run-time heap and gives it back; when it cannot have one it
// throws EOutOfMemory with no byte moved.
void RotateMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height, std::uint8_t direction);

}
