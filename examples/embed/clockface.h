#pragma once

#include <cstdint>
#include <string_view>

// The clock's picture: a time such as "12:34:56" in 3 x 5 dot digits,
// drawn into a byte matrix that a TPanneau can show.
namespace ClockFace {

constexpr int Rows = 7;

// Columns that `text` takes, the space after each character included.
int TextWidth(std::string_view text);

// Clears `matrix` (width x Rows bytes, row by row) and draws `text` into
// it with its first column at `shiftX` and its top row at `shiftY`, both
// taken modulo the matrix size, so that text drawn into a matrix that has
// been scrolled lands where the scrolled picture is.
void Draw(std::uint8_t* matrix, int width, std::string_view text, int shiftX, int shiftY);

}
