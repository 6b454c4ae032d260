#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The banner's dot font: 27 glyphs of 7 rows by 6 columns, one byte per dot
// (1 lit, 0 unlit), stored glyph after glyph, row after row. Glyph 0 is the
// blank cell; glyphs 1 to 26 are the capitals A to Z. Every glyph keeps its
// top and bottom rows and its last column blank, so that letters set side
// by side are spaced by one column and the line by one row above and below.

constexpr int GlyphCount = 27;
constexpr int GlyphWidth = 6;
constexpr int GlyphHeight = 7;
constexpr int GlyphSize = GlyphWidth * GlyphHeight;
constexpr std::size_t DotFontSize = std::size_t(GlyphCount) * GlyphSize;

namespace DotFontPictures {

// Only the letter shapes are drawn: rows 1 to 5, columns 0 to 4 of each
// glyph, '#' lit and '.' unlit. The blank border is added when the table
// is built.
constexpr int ShapeWidth = 5;
constexpr int ShapeHeight = 5;

constexpr const char* Shapes[GlyphCount] = {
    // blank
    "....."
    "....."
    "....."
    "....."
    ".....",
    // A
    "#####"
    "#...#"
    "#####"
    "#...#"
    "#...#",
    // B
    "#####"
    "#...#"
    "####."
    "#...#"
    "#####",
    // C
    "#####"
    "#...."
    "#...."
    "#...."
    "#####",
    // D
    "####."
    "#...#"
    "#...#"
    "#...#"
    "####.",
    // E
    "#####"
    "#...."
    "####."
    "#...."
    "#####",
    // F
    "#####"
    "#...."
    "####."
    "#...."
    "#....",
    // G
    "#####"
    "#...."
    "#.###"
    "#...#"
    "#####",
    // H
    "#...#"
    "#...#"
    "#####"
    "#...#"
    "#...#",
    // I
    "#####"
    "..#.."
    "..#.."
    "..#.."
    "#####",
    // J
    "#####"
    "..#.."
    "..#.."
    "..#.."
    "##...",
    // K
    "#...#"
    "#...#"
    "####."
    "#...#"
    "#...#",
    // L
    "#...."
    "#...."
    "#...."
    "#...."
    "#####",
    // M
    "#...#"
    "##.##"
    "#.#.#"
    "#...#"
    "#...#",
    // N
    "#...#"
    "##..#"
    "#.#.#"
    "#..##"
    "#...#",
    // O
    "#####"
    "#...#"
    "#...#"
    "#...#"
    "#####",
    // P
    "#####"
    "#...#"
    "#####"
    "#...."
    "#....",
    // Q
    "#####"
    "#...#"
    "#...#"
    "#.#.#"
    "####.",
    // R
    "#####"
    "#...#"
    "#####"
    "#..#."
    "#...#",
    // S
    "#####"
    "#...."
    "#####"
    "....#"
    "#####",
    // T
    "#####"
    "..#.."
    "..#.."
    "..#.."
    "..#..",
    // U
    "#...#"
    "#...#"
    "#...#"
    "#...#"
    "#####",
    // V
    "#...#"
    "#...#"
    "#...#"
    ".#.#."
    "..#..",
    // W
    "#...#"
    "#...#"
    "#.#.#"
    "##.##"
    "#...#",
    // X
    "#...#"
    ".#.#."
    "..#.."
    ".#.#."
    "#...#",
    // Y
    "#...#"
    ".#.#."
    "..#.."
    "..#.."
    "..#..",
    // Z
    "#####"
    "...#."
    "..#.."
    ".#..."
    "#####",
};

constexpr bool IsWellFormed(const char* shape)
{
    int length = 0;
    for (; shape[length] != '\0'; ++length) {
        if (shape[length] != '#' && shape[length] != '.')
            return false;
    }
    return length == ShapeWidth * ShapeHeight;
}

constexpr bool AllWellFormed()
{
    for (const char* shape : Shapes) {
        if (!IsWellFormed(shape))
            return false;
    }
    return true;
}

static_assert(AllWellFormed(), "every letter shape is 5 rows of 5 '#' or '.'");

constexpr std::array<std::uint8_t, DotFontSize> Build()
{
    std::array<std::uint8_t, DotFontSize> font {};
    for (int g = 0; g < GlyphCount; ++g) {
        for (int r = 0; r < ShapeHeight; ++r) {
            for (int c = 0; c < ShapeWidth; ++c) {
                const bool lit = Shapes[g][r * ShapeWidth + c] == '#';
                font[std::size_t(g * GlyphSize + (r + 1) * GlyphWidth + c)] = lit ? 1 : 0;
            }
        }
    }
    return font;
}

}

// Byte (g, r, c) lies at g * GlyphSize + r * GlyphWidth + c.
inline constexpr std::array<std::uint8_t, DotFontSize> DotFont = DotFontPictures::Build();

// The glyph that shows a character. Lower-case letters borrow their
// capital; characters the font has no picture for (digits, punctuation,
// control and non-ASCII codes) show as a blank cell, like the space and
// '@', so that a banner never refuses a text.
constexpr int GlyphIndex(unsigned char code)
{
    if (code >= 'A' && code <= 'Z')
        return code - 'A' + 1;
    if (code >= 'a' && code <= 'z')
        return code - 'a' + 1;
    return 0;
}
