/*
 * Draws a short text of digits, colons and spaces into a byte matrix that the caller owns, one
 * byte a spot. Both shifts wrap round the edges, so that a caller can move the text by changing a
 * shift and drawing again. Every call starts from a cleared matrix.
 */
#include "clockface.h"

#include <algorithm>
#include <array>

namespace {

struct Glyph
{
    char Character;
    std::array<const char*, 5> Rows;
};

constexpr Glyph Glyphs[] = {
    { '0', { "###", "#.#", "#.#", "#.#", "###" } },
    { '1', { ".#.", "##.", ".#.", ".#.", "###" } },
    { '2', { "###", "..#", "###", "#..", "###" } },
    { '3', { "###", "..#", ".##", "..#", "###" } },
    { '4', { "#.#", "#.#", "###", "..#", "..#" } },
    { '5', { "###", "#..", "###", "..#", "###" } },
    { '6', { "###", "#..", "###", "#.#", "###" } },
    { '7', { "###", "..#", ".#.", ".#.", ".#." } },
    { '8', { "###", "#.#", "###", "#.#", "###" } },
    { '9', { "###", "#.#", "###", "..#", "###" } },
    { ':', { ".", "#", ".", "#", "." } },
    { ' ', { "...", "...", "...", "...", "..." } },
};

const Glyph& GlyphOf(char c)
{
    for (const Glyph& glyph : Glyphs) {
        if (glyph.Character == c)
            return glyph;
    }
    // Any other character shows as the last entry, so the space has to stay at the end of the
    // table.
    return Glyphs[std::size(Glyphs) - 1];
}

int GlyphWidth(const Glyph& glyph)
{
    // The first row stands for all five, so the rows of a glyph must be equally long.
    return int(std::string_view(glyph.Rows[0]).size());
}

int Wrap(int value, int size)
{
    // The remainder takes the sign of `value`: -1 in a size of 18 gives -1, then 17. `size` must
    // be above 0.
    const int rest = value % size;
    return rest < 0 ? rest + size : rest;
}

}

namespace ClockFace {

// Each character brings a dark column after it, the last one too: "12:05" takes 4 * 4 + 2 = 18,
// and a matrix that wide keeps a gap where the text wraps.
int TextWidth(std::string_view text)
{
    int width = 0;
    for (char c : text)
        width += GlyphWidth(GlyphOf(c)) + 1;
    return width;
}

// `matrix` must hold width * Rows bytes. A text wider than `width` wraps onto its own beginning,
// where lit spots add up.
void Draw(std::uint8_t* matrix, int width, std::string_view text, int shiftX, int shiftY)
{
    std::fill(matrix, matrix + std::size_t(width) * Rows, std::uint8_t(0));
    int left = 0;
    for (char c : text) {
        const Glyph& glyph = GlyphOf(c);
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < GlyphWidth(glyph); ++col) {
                if (glyph.Rows[std::size_t(row)][col] != '#')
                    continue;
                // The digits sit on rows 1 to 5, with a dark row above and below.
                const int y = Wrap(row + 1 + shiftY, Rows);
                const int x = Wrap(left + col + shiftX, width);
                matrix[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 1;
            }
        }
        left += GlyphWidth(glyph) + 1;
    }
}

}
