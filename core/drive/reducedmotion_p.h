#pragma once

#include <algorithm>
#include <cstdint>

// The one rule by which a marquee and a sign show text to those whom
// moving text troubles: a text wider than its place stands a place's
// width at a time, left aligned, and each page stands for the driver's
// pause but never less than a second, since a page shown for a frame or
// two cannot be read.
namespace ReducedMotion {

constexpr int ShortestPageMs = 1000;

// The pages of `ink` columns on `width` columns; 1 for a text that fits.
constexpr int PageCount(std::int64_t ink, int width)
{
    return width > 0 && ink > width ? int((ink + width - 1) / width) : 1;
}

// How long each page stands for a driver whose pause is `pauseMs`.
constexpr int PageMs(int pauseMs)
{
    return std::max(pauseMs, ShortestPageMs);
}

}
