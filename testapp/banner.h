#pragma once

#include <cstdint>
#include <string>

// Renders one line of text with the dot font into a new data matrix of
// 6 columns per character and 7 rows, holding only the bytes 0 and 1.
// Width and height are stored first; the matrix comes from the run-time
// heap and belongs to the caller, who releases it with HeapRelease. An
// empty text gives width 0 and a null matrix. When the matrix cannot be
// had, EOutOfMemory propagates and `data` is left as it was; a text of
// more than 357913941 characters, too wide for a 32-bit width, is refused
// the same way before anything is stored.
//
// Capitals, the space and '@' are shown as the font draws them; a
// lower-case letter is shown as its capital and any other character as a
// blank cell.
void BuildBanner(std::string text, std::uint8_t*& data, std::int32_t& width, std::int32_t& height);
