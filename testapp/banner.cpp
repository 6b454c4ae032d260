#include "banner.h"

#include "bannerfont.h"
#include <panneau/exceptions.h>
#include <panneau/heap.h>

#include <cstring>
#include <limits>

using namespace Panneau;

void BuildBanner(std::string text, std::uint8_t*& data, std::int32_t& width, std::int32_t& height)
{
    // The width is a 32-bit count of columns; a text too long for it could
    // never be held as one matrix anyway.
    constexpr std::size_t maxLength = std::numeric_limits<std::int32_t>::max() / GlyphWidth;
    if (text.size() > maxLength)
        throw EOutOfMemory();

    width = std::int32_t(text.size()) * GlyphWidth;
    height = GlyphHeight;
    const std::size_t stride = std::size_t(width);
    auto* matrix = static_cast<std::uint8_t*>(HeapAllocate(stride * std::size_t(height)));

    // Each character writes its whole cell, blank border included, so the
    // cells together cover every byte of the matrix.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t* glyph = DotFont.data() + GlyphIndex(static_cast<unsigned char>(text[i])) * GlyphSize;
        for (int r = 0; r < GlyphHeight; ++r)
            std::memcpy(matrix + std::size_t(r) * stride + i * GlyphWidth, glyph + r * GlyphWidth, GlyphWidth);
    }
    data = matrix;
}
