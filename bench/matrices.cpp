/*
 * Makes the byte matrices that the benchmarks display, one byte per spot, row after row. The
 * banner is built once per call and copied into a vector; tiling repeats that copy over a larger
 * area. The scattered matrix comes from a fixed-seed generator instead.
 */
#include "matrices.h"

#include "banner.h"
#include <panneau/heap.h>

#include <algorithm>

using namespace Panneau;

Matrix DemoBanner()
{
    std::uint8_t* data = nullptr;
    Matrix banner;
    BuildBanner("MORTANDELQUISTARB IS WATCHING YOU ", data, banner.Width, banner.Height);
    // Copied before the release below, as the vector needs its own bytes.
    banner.Bytes.assign(data, data + std::size_t(banner.Width) * std::size_t(banner.Height));
    HeapRelease(data);
    return banner;
}

Matrix TiledBanner(std::int32_t width, std::int32_t height)
{
    const Matrix banner = DemoBanner();
    const std::int32_t lineHeight = banner.Height + 1;
    Matrix matrix { width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height)) };
    for (std::int32_t r = 0; r < height; ++r) {
        const std::int32_t bannerRow = r % lineHeight;
        // Skipped rows keep the vector's initial zeros.
        if (bannerRow == banner.Height)
            continue;
        // Each line of text starts a few characters further on.
        const std::int32_t shift = (r / lineHeight) * 6 * 5;
        for (std::int32_t c = 0; c < width; ++c)
            matrix.Bytes[std::size_t(r) * std::size_t(width) + std::size_t(c)] =
                banner.Bytes[std::size_t(bannerRow) * std::size_t(banner.Width) + std::size_t((c + shift) % banner.Width)];
    }
    return matrix;
}

Matrix ScatteredMatrix(std::int32_t width, std::int32_t height)
{
    Matrix matrix { width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height)) };
    std::uint32_t state = 0x2545F491u;
    for (std::uint8_t& byte : matrix.Bytes) {
        state = state * 1664525u + 1013904223u;
        // Tests the top byte: 85 of 256 values light a spot, about 33%.
        byte = (state >> 24) < 85 ? 1 : 0;
    }
    return matrix;
}
